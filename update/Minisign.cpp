/*
 * Parses minisign keys and signature files and checks them against data in memory. Both parsers
 * run their base64 fields through DecodeExact, which insists on the exact decoded length, so the
 * fixed offsets used afterwards are in range. VerifyMinisign takes the parsed results and needs
 * two checks to pass: the file signature over the data or its hash, then the global signature over
 * the first signature and the trusted comment.
 */
#include "update/Minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// The minisign tool's own bounds on its comment lines.
constexpr size_t kMaxComment = 1024;
constexpr size_t kMaxTrustedComment = 8192;

bool StartSodium()
{
    // sodium_init gives 0 the first time and 1 when already started; both will do, so each
    // verification may call it.
    return sodium_init() >= 0;
}

// Decodes base64 that must come to exactly `size` bytes.
bool DecodeExact(std::string_view text, unsigned char* out, size_t size)
{
    // One byte of room more than wanted, so that a longer text fails as too
    // long rather than decoding in part.
    std::vector<unsigned char> bytes(size + 1);
    size_t length = 0;
    const char* end = nullptr;
    // With end given, decoding stops without an error at the first character that is no base64, so
    // end must lie at the text's end for the whole text to count.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != size)
        return false;
    std::copy_n(bytes.begin(), size, out);
    return true;
}

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The next line without its end (LF or CR LF); false past the last one.
bool NextLine(std::string_view& text, std::string_view& line)
{
    if (text.empty())
        return false;
    // A last line without LF counts too: npos makes substr take the rest, and the text is then
    // empty.
    const size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return true;
}

bool ReadSignatureLine(std::string_view line, MinisignSignature& out)
{
    std::array<unsigned char, 2 + 8 + 64> bytes{};
    if (!DecodeExact(line, bytes.data(), bytes.size()) || bytes[0] != 'E')
        return false;
    if (bytes[1] != 'D' && bytes[1] != 'd')
        return false;
    // The 74 bytes hold the algorithm at 0 and 1, the key id at 2 to 9 and the signature at 10 to
    // 73.
    out.prehashed = bytes[1] == 'D';
    std::copy_n(bytes.begin() + 2, out.keyId.size(), out.keyId.begin());
    std::copy_n(bytes.begin() + 10, out.signature.size(), out.signature.begin());
    return true;
}

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

int ParseMinisignKey(std::string_view text, MinisignKey& out)
{
    std::array<unsigned char, 2 + 8 + 32> bytes{};
    if (!DecodeExact(Trim(text), bytes.data(), bytes.size()) || bytes[0] != 'E' || bytes[1] != 'd')
        return -1;
    std::copy_n(bytes.begin() + 2, out.keyId.size(), out.keyId.begin());
    std::copy_n(bytes.begin() + 10, out.key.size(), out.key.begin());
    return 0;
}

int ParseMinisignSignature(std::string_view text, MinisignSignature& out)
{
    // Filled aside and moved out at the end, so a failure leaves out untouched.
    MinisignSignature read;
    std::string_view untrusted, signature, trusted, global, rest;
    if (!NextLine(text, untrusted) || !NextLine(text, signature) || !NextLine(text, trusted) ||
        !NextLine(text, global))
        return -1;
    if (!untrusted.starts_with(kUntrusted) || untrusted.size() > kUntrusted.size() + kMaxComment)
        return -1;
    if (!trusted.starts_with(kTrusted) || trusted.size() > kTrusted.size() + kMaxTrustedComment)
        return -1;
    while (NextLine(text, rest))
        if (!rest.empty())
            return -1;
    if (!ReadSignatureLine(signature, read) ||
        !DecodeExact(global, read.globalSignature.data(), read.globalSignature.size()))
        return -1;
    // Kept byte for byte after the prefix, since the global signature covers it; trimming here
    // would fail the check for a comment that ends in a blank.
    read.trustedComment = trusted.substr(kTrusted.size());
    out = std::move(read);
    return 0;
}

int VerifyMinisign(const MinisignKey& key, const MinisignSignature& signature, std::string_view data,
                   std::string& reason)
{
    if (!StartSodium()) {
        reason = "the signature library does not start";
        return -1;
    }
    // The id only gives a clearer reason early; the signature check below is what proves the key.
    if (signature.keyId != key.keyId) {
        reason = "signed with another key";
        return -1;
    }
    // Declared out here because message may come to view it, and must still do so at the check
    // below.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    std::string_view message = data;
    if (signature.prehashed) {
        crypto_generichash(hash.data(), hash.size(), Bytes(data), data.size(), nullptr, 0);
        message = {reinterpret_cast<const char*>(hash.data()), hash.size()};
    }
    if (crypto_sign_verify_detached(signature.signature.data(), Bytes(message), message.size(), key.key.data()) != 0) {
        reason = "the signature does not match the archive";
        return -1;
    }
    // The 64 signature bytes come first, then the comment: a comment of 30 bytes gives a message
    // of 94.
    std::string global(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    global += signature.trustedComment;
    if (crypto_sign_verify_detached(signature.globalSignature.data(), Bytes(global), global.size(),
                                    key.key.data()) != 0) {
        reason = "the trusted comment is not the signer's";
        return -1;
    }
    return 0;
}

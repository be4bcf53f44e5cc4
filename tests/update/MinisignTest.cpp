// Signatures of Debian's minisign tool, in both its forms, verify against
// the key setting's value; one flipped bit anywhere fails.

#include "UpdateSupport.h"

#include <gtest/gtest.h>

#include "update/Minisign.h"
#include "world/web/MinisignSigner.h"

#include <functional>

namespace {

// Signatures made by the minisign tool, and by the world's own signer, are read by the program's
// parsers and checked over one fixed archive text. Parse turns the key and signature texts into a
// Parsed pair, and Verify runs the check on that pair. Tests of a failing check alter a parsed
// copy or the data, so the parsers have already accepted the text and the refusal comes from the
// verification. Malformed texts are tried on the parsers alone.
const std::string kArchive = "PK\3\4 the bytes of an update archive" + std::string(3000, 'x');

struct Parsed {
    MinisignKey key;
    MinisignSignature signature;
};

// A failed parse is recorded but doesn't stop the test, so the pair returned may then be
// incomplete.
Parsed Parse(const std::string& key, const std::string& signature)
{
    EXPECT_FALSE(key.empty() || signature.empty()) << "the minisign tool made no key or no signature";
    Parsed parsed;
    EXPECT_EQ(ParseMinisignKey(key, parsed.key), 0);
    EXPECT_EQ(ParseMinisignSignature(signature, parsed.signature), 0) << signature;
    return parsed;
}

// Gives 0 only for a valid signature. The reason is dropped, so a failing check here doesn't tell
// which step refused.
int Verify(const Parsed& parsed, const std::string& data)
{
    std::string reason;
    return VerifyMinisign(parsed.key, parsed.signature, data, reason);
}

} // namespace

TEST(Minisign, BothFormsOfTheToolVerifyAndAnyFlippedBitFails)
{
    MinisignTool tool;
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy form" : "default form");
        const Parsed good = Parse(tool.PublicKey(), tool.Sign(kArchive, legacy));
        // The tool's default form signs a hash of the data and the legacy form signs the data
        // itself; the parser has to tell them apart from the signature text.
        EXPECT_EQ(good.signature.prehashed, !legacy);
        EXPECT_EQ(Verify(good, kArchive), 0);

        std::string archive = kArchive;
        archive[archive.size() / 2] ^= 0x10;
        EXPECT_NE(Verify(good, archive), 0) << "archive";

        // Each flip changes one bit in one field. The trusted comment is covered by the global
        // signature, not by the one over the archive. The two key id cases make the ids of key and
        // signature differ, each from its own side.
        const std::vector<std::pair<const char*, std::function<void(Parsed&)>>> flips{
            {"signature", [](Parsed& p) { p.signature.signature[17] ^= 0x01; }},
            {"trusted comment", [](Parsed& p) { p.signature.trustedComment[0] ^= 0x20; }},
            {"global signature", [](Parsed& p) { p.signature.globalSignature[40] ^= 0x80; }},
            {"key id of the signature", [](Parsed& p) { p.signature.keyId[3] ^= 0x04; }},
            {"key id of the key", [](Parsed& p) { p.key.keyId[7] ^= 0x02; }},
            {"key", [](Parsed& p) { p.key.key[0] ^= 0x01; }},
        };
        for (const auto& [what, flip] : flips) {
            // A fresh copy each time, so that every failure comes from a single flip.
            Parsed bad = good;
            flip(bad);
            EXPECT_NE(Verify(bad, kArchive), 0) << what;
        }
    }
}

TEST(Minisign, AnotherKeyOrTheOtherFormFails)
{
    MinisignTool tool, other;
    const std::string signature = tool.Sign(kArchive);
    // The signature itself is intact; only the key belongs to another tool instance.
    EXPECT_NE(Verify(Parse(other.PublicKey(), signature), kArchive), 0);

    // The same signature bytes read as the legacy form cover other bytes.
    Parsed swapped = Parse(tool.PublicKey(), signature);
    swapped.signature.prehashed = false;
    EXPECT_NE(Verify(swapped, kArchive), 0);
}

TEST(Minisign, TheWorldsSignerWritesWhatTheReaderTakes)
{
    MinisignSigner signer;
    // The key pair has to exist before PublicKey and Sign are used, so a failure here ends the
    // test.
    ASSERT_EQ(signer.Generate(), 0);
    EXPECT_EQ(Verify(Parse(signer.PublicKey(), signer.Sign(kArchive, "file:update.zip")), kArchive), 0);
}

TEST(Minisign, MalformedTextsAreRefused)
{
    MinisignTool tool;
    const std::string good = tool.Sign(kArchive);
    // Gives line n, counted from 0, without its newline: for n = 1 the start moves just past the
    // first newline. It relies on the text having that many lines, because a failed find plus one
    // wraps round to 0.
    const auto line = [&](int n) {
        size_t start = 0;
        for (int i = 0; i < n; ++i)
            start = good.find('\n', start) + 1;
        return good.substr(start, good.find('\n', start) - start);
    };
    const std::string untrusted = line(0), sig = line(1), trusted = line(2), global = line(3);
    // Windows line ends are accepted, so a signature file that passed through such an editor still
    // reads.
    const std::string crlf = untrusted + "\r\n" + sig + "\r\n" + trusted + "\r\n" + global + "\r\n";
    MinisignSignature read;
    EXPECT_EQ(ParseMinisignSignature(crlf, read), 0);

    // Each text breaks one rule of the four-line layout. Cutting four base64 digits takes away
    // three bytes but keeps whole groups of four, so that line is still well-formed base64 and is
    // wrong by its content.
    const std::vector<std::string> bad{
        "",
        untrusted + "\n" + sig + "\n" + trusted + "\n",                       // no global signature
        sig + "\n" + untrusted + "\n" + trusted + "\n" + global + "\n",       // lines swapped
        "comment: x\n" + sig + "\n" + trusted + "\n" + global + "\n",         // not untrusted
        untrusted + "\n" + sig + "\ncomment: x\n" + global + "\n",            // not trusted
        untrusted + "\n" + sig.substr(4) + "\n" + trusted + "\n" + global + "\n", // short
        untrusted + "\n" + sig + "AAAA\n" + trusted + "\n" + global + "\n",   // long
        untrusted + "\n" + sig + "\n" + trusted + "\n" + global + "\nmore\n", // a fifth line
        untrusted + "\n" + "not base64!" + "\n" + trusted + "\n" + global + "\n",
        untrusted + "\n" + sig + "\n" + "trusted comment: " + std::string(9000, 'c') + "\n" + global + "\n",
    };
    for (const std::string& text : bad)
        EXPECT_NE(ParseMinisignSignature(text, read), 0) << text;
    // Its second base64 digit makes the algorithm "EP" to "ES", neither form.
    std::string otherAlgorithm = sig;
    // One digit is exchanged for another, so length and base64 stay valid and only the check of
    // the algorithm can refuse the line.
    otherAlgorithm[1] = 'V';
    EXPECT_NE(ParseMinisignSignature(untrusted + "\n" + otherAlgorithm + "\n" + trusted + "\n" + global + "\n", read), 0);

    MinisignKey key;
    // The last text is well-formed base64, but its 16 digits give 12 bytes where a minisign public
    // key has 42.
    for (const char* text : {"", "RWQ", "not base64", "RWRSME5l5e04tFu6"})
        EXPECT_NE(ParseMinisignKey(text, key), 0) << text;
    // A blank before and a newline after the key are tolerated, as happens when a setting's value
    // is pasted.
    EXPECT_EQ(ParseMinisignKey(" " + tool.PublicKey() + "\n", key), 0);
}

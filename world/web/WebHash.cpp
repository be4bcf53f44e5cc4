/*
 * Turns numbers, keys and password digests into the strings and values a login is judged by, with
 * no state kept between calls. ExpectedLoginHash is the longest path: it decodes a digest through
 * HexValue, then runs Md5UpperHex twice. The bytes from UinBytes are meant for its first round.
 */
#include "world/web/WebHash.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>

namespace world {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string Md5UpperHex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

std::string UinBytes(uint32_t uin)
{
    std::string bytes(8, '\0');
    // Fills from the last byte backwards, so 0x01020304 gives four zero bytes, then 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        bytes[7 - i] = static_cast<char>((uin >> (8 * i)) & 0xFF);
    return bytes;
}

std::string ExpectedLoginHash(std::string_view digest, std::string_view uinBytes,
                              std::string_view verifyCode)
{
    if (digest.size() != 32)
        return {};
    std::string raw;
    for (size_t i = 0; i < 32; i += 2) {
        int hi = HexValue(digest[i]), lo = HexValue(digest[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        // "7F" becomes 7 * 16 + 15 = 127, one raw byte.
        raw += static_cast<char>(hi * 16 + lo);
    }
    std::string second = Md5UpperHex(raw.append(uinBytes));
    second.append(verifyCode);
    // The hash part is upper case already, so this changes only the verify code.
    for (char& c : second)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Md5UpperHex(second);
}

uint32_t GtkOf(std::string_view skey)
{
    uint32_t h = 5381;
    // Bytes above 0x7F count as negative on every platform, and the sum wraps at 32 bits. "a"
    // gives 5381 * 33 + 97 = 177670.
    for (char c : skey)
        h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h & 0x7FFFFFFF;
}

std::string UinCookie(uint32_t uin)
{
    char text[16];
    std::snprintf(text, sizeof text, "o%010u", uin);
    return text;
}

} // namespace world

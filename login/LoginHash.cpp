/*
 * Computes the chained MD5 hash for the login request: the decoded digest and account bytes are
 * hashed to hexadecimal text, which is hashed again with the verify code.
 */
#include "login/LoginHash.h"

#include <algorithm>
#include <cctype>

#include <openssl/evp.h>

#include "login/HexDigits.h"

std::string Md5UpperHex(std::string_view bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &size, EVP_md5(), nullptr);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kDigits[md[i] >> 4];
        hex += kDigits[md[i] & 0x0F];
    }
    return hex;
}

std::string LoginPasswordHash(std::string_view uinBytes, std::string_view digest,
                              std::string_view verifyCode)
{
    std::string inner;
    // Two digits make one byte, "9F" giving 0x9F. An odd last digit is dropped, and decoding stops
    // at 16 bytes.
    for (size_t i = 0; i + 1 < digest.size() && inner.size() < 16; i += 2)
        inner += static_cast<char>(HexValue(digest[i]) << 4 | HexValue(digest[i + 1]));
    inner.append(uinBytes);
    std::string outer = Md5UpperHex(inner);
    outer.append(verifyCode);
    // This also raises the verify code's letters, so "ab1c" and "AB1C" give the same hash.
    std::transform(outer.begin(), outer.end(), outer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return Md5UpperHex(outer);
}

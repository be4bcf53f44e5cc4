// Vectors computed apart from this code, with Python's hashlib:
//   md5u(b) = hashlib.md5(b).hexdigest().upper()
//   hash(uin, digest, vc) = md5u((md5u(bytes.fromhex(digest) + uin) + vc).upper().encode())

#include <gtest/gtest.h>

#include <string>

#include "login/LoginHash.h"

namespace {

const std::string kUin12345("\x00\x00\x00\x00\x00\x00\x30\x39", 8);
const std::string kPasswordDigest = "4890B2817DFAB3B7032D8006E4A655BC"; // "password123"

TEST(LoginHashTest, Md5UpperHexVectors)
{
    // Empty input has a digest too and is no error.
    EXPECT_EQ(Md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5UpperHex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5UpperHex("password123"), kPasswordDigest);
    // The digest covers the UTF-8 bytes of the text, so this file must stay saved as UTF-8.
    EXPECT_EQ(Md5UpperHex("密码"), "A8105204604A0B11E916F3879AAE3B0B");
}

TEST(LoginHashTest, LoginPasswordHashVectors)
{
    struct Case {
        const char* what;
        std::string uinBytes, digest, verifyCode, hash;
    };
    // The first two rows share one hash: the digest is turned into 16 bytes before hashing, so the
    // case of its hex digits is lost, and the verify code is upper-cased. The third row starts
    // with a zero byte and has bytes above 127, so code that stopped at a zero would give another
    // hash. An empty number is hashed as well, not refused.
    const Case cases[] = {
        {"zero bytes of the number all count", kUin12345, kPasswordDigest, "!ABC",
         "56662BD0AA4E9725FA133AD8576CC5CC"},
        {"lower-case digest and verify code", kUin12345,
         "482c811da5d5b4bc6d497ffa98491e38", "!abc", "56662BD0AA4E9725FA133AD8576CC5CC"},
        {"bytes with high bits and zeros", std::string("\x00\x01\x00\xff\x80\x00\x7f\x00", 8),
         kPasswordDigest, "XYZW", "85756521E5972E35E3B4F5DA2769D09F"},
        {"a stored digest as it stands", kUin12345, "0123456789ABCDEF0123456789ABCDEF", "!QWE",
         "88405DDE68E4516FBE8A73361355389C"},
        {"no number bytes", "", kPasswordDigest, "abcd", "1B2B4AA271201E132D2F1751DD04521A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginPasswordHash(c.uinBytes, c.digest, c.verifyCode), c.hash) << c.what;
}

} // namespace

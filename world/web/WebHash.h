#pragma once
// The world's own side of the login arithmetic: what the QQ login servers
// and the Qzone services compute to judge what a client sends them.

#include <cstdint>
#include <string>
#include <string_view>

namespace world {

// MD5 of the bytes as 32 upper-case hexadecimal characters.
std::string Md5UpperHex(std::string_view bytes);

// The eight bytes the check answer hands out for a number: the number as a
// big-endian 64-bit value.
std::string UinBytes(uint32_t uin);

// The login request's `p`: digest (32 hexadecimal characters) taken back
// to its 16 bytes, hashed with the number's bytes, then with the verify
// code in upper case. Empty when the digest is not 32 hexadecimal digits.
std::string ExpectedLoginHash(std::string_view digest, std::string_view uinBytes,
                              std::string_view verifyCode);

// g_tk of a login key, as the Qzone services check it.
uint32_t GtkOf(std::string_view skey);

// "o" and the number as ten digits: the value of the uin and pt2gguin cookies.
std::string UinCookie(uint32_t uin);

} // namespace world

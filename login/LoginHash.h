#pragma once
// The password digest and the hash the login request carries.

#include <string>
#include <string_view>

// MD5 of the bytes, as 32 upper-case hexadecimal characters.
std::string Md5UpperHex(std::string_view bytes);

// The login hash: MD5 over the digest's 16 bytes followed by uin_bytes,
// then MD5 over the upper-case form of that followed by the verify code.
// A digest character that is not a hexadecimal digit counts as 0, so a
// typed 32-character password still gives a hash (the server refuses it).
std::string LoginPasswordHash(std::string_view uinBytes, std::string_view digest,
                              std::string_view verifyCode);

#pragma once
// Signatures in the minisign format, checked with libsodium. A public key is
// base64 of "Ed", an 8-byte key id and the 32-byte Ed25519 key. A signature
// file holds an untrusted comment line, base64 of the algorithm ("ED": the
// signature covers the BLAKE2b-512 hash of the file; "Ed", the legacy form:
// the file itself), the key id and the 64-byte signature, then a "trusted
// comment: " line and base64 of a global signature over the signature
// followed by the trusted comment, so that the comment cannot be swapped.

#include <array>
#include <string>
#include <string_view>

struct MinisignKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
    bool prehashed = true; // "ED"; false for the legacy "Ed"
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    std::string trustedComment;
    std::array<unsigned char, 64> globalSignature{};
};

// The key from its one base64 line (blanks around it allowed). 0, or -1.
int ParseMinisignKey(std::string_view text, MinisignKey& out);
// The signature file's text, as the minisign tool writes it (LF or CR LF
// line ends). 0, or -1 for anything else.
int ParseMinisignSignature(std::string_view text, MinisignSignature& out);

// 0 when `signature` was made by `key` over `data` and its trusted comment is
// the signer's; -1 otherwise, with `reason` saying what failed.
int VerifyMinisign(const MinisignKey& key, const MinisignSignature& signature, std::string_view data,
                   std::string& reason);

#pragma once
// Signs the world's update archives in the minisign format with a key pair
// of its own making, so that the embedded world can hand the
// program a verification key of its own. The secret key never leaves the
// object and is wiped when it goes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class MinisignSigner {
public:
    MinisignSigner() = default;
    ~MinisignSigner();
    MinisignSigner(const MinisignSigner&) = delete;
    MinisignSigner& operator=(const MinisignSigner&) = delete;

    // Makes a new key pair; 0, or -1 when no key could be made.
    int Generate();

    // The key as one base64 line: the value a verification key setting holds.
    std::string PublicKey() const;
    // The key as a minisign public key file.
    std::string PublicKeyFile() const;
    // The .minisig text of `data`: an Ed25519 signature over its BLAKE2b-512
    // hash, and the global signature over that and the trusted comment.
    std::string Sign(std::string_view data, const std::string& trustedComment) const;

private:
    std::string KeyIdHex() const;

    std::array<unsigned char, 8> keyId_{};
    std::array<unsigned char, 32> publicKey_{};
    std::array<unsigned char, 64> secretKey_{};
};

/*
 * Makes an Ed25519 key pair with libsodium and writes public keys and signatures as the text
 * minisign reads. Generate has to succeed before the other methods give anything usable, since the
 * key id and both keys start as zeros. The same key id goes into the public key and into every
 * signature, which lets a verifier match the two.
 */
#include "world/web/MinisignSigner.h"

#include <sodium.h>

#include <cstdio>

namespace {

std::string Base64(std::string_view bytes)
{
    // The length includes the terminating zero: the 42 bytes of a public key (2 + 8 + 32) need 56
    // characters, so 57 here.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

std::string_view Bytes(const unsigned char* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace

int MinisignSigner::Generate()
{
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure.
    if (sodium_init() < 0 || crypto_sign_keypair(publicKey_.data(), secretKey_.data()) != 0)
        return -1;
    // The id is random and not derived from the key, so each call changes both.
    randombytes_buf(keyId_.data(), keyId_.size());
    return 0;
}

MinisignSigner::~MinisignSigner()
{
    // Unlike a plain memset on a dying object, sodium_memzero is not optimised away.
    sodium_memzero(secretKey_.data(), secretKey_.size());
}

std::string MinisignSigner::PublicKey() const
{
    return Base64(std::string("Ed")
                      .append(Bytes(keyId_.data(), keyId_.size()))
                      .append(Bytes(publicKey_.data(), publicKey_.size())));
}

std::string MinisignSigner::PublicKeyFile() const
{
    return "untrusted comment: minisign public key " + KeyIdHex() + "\n" + PublicKey() + "\n";
}

std::string MinisignSigner::Sign(std::string_view data, const std::string& trustedComment) const
{
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, hash, sizeof hash, secretKey_.data());

    // The second signature covers the 64 raw signature bytes and the bare comment text, without
    // the "trusted comment: " prefix or the newline. The comment must stay on one line, because
    // the format is read line by line.
    const std::string signedComment = std::string(Bytes(signature, sizeof signature)) + trustedComment;
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(signedComment.data()),
                         signedComment.size(), secretKey_.data());

    // Upper-case "ED" marks a signature over the hash instead of the data itself, while the public
    // key carries "Ed".
    const std::string line = std::string("ED")
                                 .append(Bytes(keyId_.data(), keyId_.size()))
                                 .append(Bytes(signature, sizeof signature));
    return "untrusted comment: signature from the world's release key\n" + Base64(line) + "\ntrusted comment: " +
           trustedComment + "\n" + Base64(Bytes(global, sizeof global)) + "\n";
}

std::string MinisignSigner::KeyIdHex() const
{
    // minisign prints the id as a little-endian 64-bit number.
    std::string hex;
    char digits[3];
    // The test comes before the decrement, so the unsigned index runs from 7 to 0 without
    // wrapping; id bytes 01 02 .. 08 print as 0807060504030201.
    for (size_t i = keyId_.size(); i-- > 0;) {
        std::snprintf(digits, sizeof digits, "%02X", keyId_[i]);
        hex += digits;
    }
    return hex;
}

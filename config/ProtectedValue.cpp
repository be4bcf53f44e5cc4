/*
 * Seals short secrets with libsodium's secretbox under a key kept in a file, and opens them again.
 * Protect loads the key with leave to create it, while Unprotect and UnprotectText go through
 * Open, which only reads an existing one. The key is fetched at first need and then stays in key_,
 * with have_key_ telling whether those bytes may be used. A sealed value is Base64 over the
 * version byte, the nonce, and the authentication tag with the ciphertext. Failures leave their
 * text in error_.
 */
#include "config/ProtectedValue.h"

#include "base/PrivateFiles.h"
#include "base/UniqueFd.h"
#include "config/AtomicFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Ties the cipher's key size to the 32 bytes of key_, since libsodium takes a bare pointer and
// would read past a shorter array.
static_assert(crypto_secretbox_KEYBYTES == 32);

// The first byte of every sealed value, so that another scheme can follow.
constexpr unsigned char kVersion = 1;
constexpr size_t kDigestLength = 32;
constexpr size_t kHeader = 1 + crypto_secretbox_NONCEBYTES;

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Folders above the last one get default permissions; only the key's own folder is made with 0700.
// An error from create_directories is dropped because mkdir then fails too and leaves its reason
// in errno. A bare file name needs no folder.
int MakeKeyFolder(const std::string& keyPath)
{
    const std::filesystem::path folder = std::filesystem::path(keyPath).parent_path();
    if (folder.empty())
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    return 0;
}

} // namespace

ProtectedValue::ProtectedValue(std::string keyPath) : key_path_(std::move(keyPath))
{
    // Thread-safe and idempotent; needed before the random generator is used.
    if (sodium_init() < 0)
        std::abort();
}

ProtectedValue::~ProtectedValue()
{
    // A plain fill before destruction could be optimised away; sodium_memzero is not.
    sodium_memzero(key_.data(), key_.size());
}

std::string ProtectedValue::DefaultKeyPath(const EnvLookup& env)
{
    const std::string folder = XdgBaseFolder(env, "XDG_CONFIG_HOME", ".config");
    return folder.empty() ? std::string() : folder + "/kestrune/password.key";
}

bool ProtectedValue::IsPlainDigest(std::string_view value)
{
    return value.size() == kDigestLength && std::all_of(value.begin(), value.end(), IsHex);
}

// Returns -1 so that callers can report and leave in one statement. Success does not clear error_,
// so its text has meaning only after a failure.
int ProtectedValue::Fail(const std::string& error)
{
    error_ = error;
    return -1;
}

// The folder is opened first and the key inside it, each without following
// a link, so that what was checked is what is read.
int ProtectedValue::LoadKey(bool create)
{
    // Once loaded, the key is not read again, so later changes to the file go unnoticed by this
    // object.
    if (have_key_)
        return 0;
    if (key_path_.empty())
        return Fail("the password key has no folder: neither XDG_CONFIG_HOME nor HOME names one");
    const std::filesystem::path path(key_path_);
    const std::string folderPath = path.has_parent_path() ? path.parent_path().string() : ".";
    if (create && MakeKeyFolder(key_path_) != 0)
        return Fail(folderPath + ": cannot be made: " + std::strerror(errno));
    const UniqueFd folder(OpenFolderNoFollow(AT_FDCWD, folderPath.c_str()));
    if (!folder.Valid())
        return Fail(folderPath + ": " + OpenErrorText(errno));
    std::string reason;
    if (CheckPrivate(folder.Get(), reason) != 0)
        return Fail(folderPath + ": " + reason);
    // Non-blocking: a pipe planted in the key's place must not hang the program.
    const UniqueFd key(::openat(folder.Get(), path.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Only a missing file leads to a new key. Another error must not, as values sealed with the
    // existing key would stop opening.
    if (!key.Valid() && errno == ENOENT && create)
        return MakeKey();
    if (!key.Valid())
        return Fail(key_path_ + ": " + OpenErrorText(errno));
    return ReadKey(key.Get());
}

int ProtectedValue::ReadKey(int fd)
{
    std::string reason;
    struct stat info {};
    if (CheckPrivate(fd, reason) != 0)
        return Fail(key_path_ + ": " + reason);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Fail(key_path_ + ": not a regular file");
    // One byte longer than a key, so that a longer file shows: 33 bytes read is refused, where a
    // 32-byte buffer would accept its beginning.
    std::array<unsigned char, kKeyBytes + 1> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == static_cast<ssize_t>(kKeyBytes)) {
        std::copy_n(buffer.begin(), kKeyBytes, key_.begin());
        have_key_ = true;
    }
    sodium_memzero(buffer.data(), buffer.size());
    return have_key_ ? 0 : Fail(key_path_ + ": not a password key of " + std::to_string(kKeyBytes) + " bytes");
}

int ProtectedValue::MakeKey()
{
    // The key is drawn straight into key_, but have_key_ stays false until the file exists;
    // otherwise values could be sealed with a key that was never saved.
    randombytes_buf(key_.data(), key_.size());
    std::string bytes(reinterpret_cast<const char*>(key_.data()), key_.size());
    const int made = AtomicFile(key_path_).Create(bytes, 0600);
    // Kept at once, before later calls can change errno.
    const int error = errno;
    sodium_memzero(bytes.data(), bytes.size());
    if (made == 0) {
        have_key_ = true;
        return 0;
    }
    // Another process made the key first: use that one.
    return error == EEXIST ? LoadKey(false) : Fail(key_path_ + ": cannot be made: " + std::strerror(error));
}

std::string ProtectedValue::Unprotect(std::string_view stored)
{
    // The two forms cannot be confused: even an empty text seals to 41 bytes, which is 56 Base64
    // characters, against a plain digest's 32.
    if (stored.empty() || IsPlainDigest(stored))
        return std::string(stored);
    return Open(stored, true);
}

std::string ProtectedValue::UnprotectText(std::string_view stored)
{
    return stored.empty() ? std::string() : Open(stored, false);
}

std::string ProtectedValue::Open(std::string_view stored, bool digest_only)
{
    std::vector<unsigned char> sealed(stored.size());
    size_t length = 0;
    // Decoded bytes never outnumber the Base64 characters, so the buffer suffices. With no ignore
    // list and no end pointer, a stray character or line break fails the decoding. The length test
    // also keeps the subtraction below from wrapping around.
    if (sodium_base642bin(sealed.data(), sealed.size(), stored.data(), stored.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < kHeader + crypto_secretbox_MACBYTES || sealed[0] != kVersion) {
        Fail("the saved value is damaged");
        return {};
    }
    if (LoadKey(false) != 0)
        return {};
    std::string digest(length - kHeader - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified before the text is used, so a wrong key or an altered byte gives an
    // error, not garbage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(digest.data()), sealed.data() + kHeader,
                                   length - kHeader, sealed.data() + 1, key_.data()) != 0 ||
        (digest_only && !IsPlainDigest(digest))) {
        Fail("the saved value was sealed with another key (another user's, or one that was lost)");
        return {};
    }
    return digest;
}

int ProtectedValue::Protect(std::string_view digest, std::string& stored)
{
    if (LoadKey(true) != 0)
        return -1;
    std::vector<unsigned char> sealed(kHeader + crypto_secretbox_MACBYTES + digest.size());
    sealed[0] = kVersion;
    // A fresh nonce for each call: repeating one under the same key would expose relations between
    // the texts. Sealing the same digest twice therefore gives different results.
    randombytes_buf(sealed.data() + 1, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + kHeader, reinterpret_cast<const unsigned char*>(digest.data()),
                          digest.size(), sealed.data() + 1, key_.data());
    // For a 32-byte digest, 1 + 24 + 16 + 32 = 73 bytes become 100 characters, and the encoded
    // length counts 101 with the terminating zero.
    stored.assign(sodium_base64_encoded_len(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(stored.data(), stored.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    stored.resize(stored.size() - 1); // the terminating zero
    return 0;
}

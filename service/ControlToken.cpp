/*
 * Gives the control API its token, from the file when there is one and freshly made otherwise. An
 * existing file must pass the checks on kind, mode and owner before it is read, and its content
 * must have a token's form; if anything is wrong the result is empty and the file is left as it
 * is.
 */
#include "service/ControlToken.h"

#include "base/FileBytes.h"
#include "config/AtomicFile.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kTokenBytes = 32;

// 64 lowercase hexadecimal digits, the form sodium_bin2hex writes for 32 bytes.
bool IsToken(const std::string& text)
{
    return text.size() == 2 * kTokenBytes && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

std::string LoadOrMakeToken(const std::string& folder, std::string& error)
{
    const std::string path = folder + "/" + kControlTokenFile;
    std::string bytes;
    std::string reason;
    struct stat info {};
    // lstat looks at a symbolic link itself, so a link fails the plain file check below.
    if (::lstat(path.c_str(), &info) == 0) {
        // Anyone who can read it can drive every account.
        if (!S_ISREG(info.st_mode) || (info.st_mode & 077) != 0 || info.st_uid != ::geteuid()) {
            error = path + ": refused: it must be a plain file of ours that others cannot read or write";
            return {};
        }
        if (ReadFileBytes(path, bytes, reason) != 0) {
            error = path + ": " + reason;
            return {};
        }
        // Drops the line break that is written after the token when it is made.
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
            bytes.pop_back();
        if (!IsToken(bytes)) {
            error = path + ": not a token of this program (delete it to have a new one made)";
            return {};
        }
        return bytes;
    }
    // libsodium must be initialised before its random bytes are drawn.
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return {};
    }
    unsigned char random[kTokenBytes];
    randombytes_buf(random, sizeof random);
    char hex[2 * kTokenBytes + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    sodium_memzero(random, sizeof random);
    const std::string token = hex;
    sodium_memzero(hex, sizeof hex);
    if (AtomicFile(path).Create(token + "\n", 0600) != 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return {};
    }
    return token;
}

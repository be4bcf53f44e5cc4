/*
 * Opens files and folders relative to an open folder and takes group and other permissions off
 * those that belong to the effective user. New entries get private modes at creation; existing
 * ones are narrowed through the descriptor just opened, so the change lands on that same object
 * whatever its name points to by then. Another user's file is opened without a change of mode, and
 * it takes CheckPrivate to turn it down.
 */
#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr mode_t kOthersBits = 077;

// Files an older build made 0644 / 0755 become private when next opened.
// Only the user's own: a file of someone else's is left as it is.
int Narrow(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return -1;
    if (info.st_uid != ::geteuid() || (info.st_mode & kOthersBits) == 0)
        return 0;
    // Keeps only the owner's bits: 0644 becomes 0600 and 0755 becomes 0700.
    return ::fchmod(fd, info.st_mode & 0700);
}

int Opened(int fd)
{
    if (fd >= 0 && Narrow(fd) != 0) {
        // close may overwrite errno, and the caller needs the one from fstat or fchmod.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::string Octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

int OpenPrivateFile(int dirFd, const char* name, int flags)
{
    return Opened(::openat(dirFd, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | flags, 0600));
}

int OpenFolderNoFollow(int dirFd, const char* name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // With O_DIRECTORY the kernel says ENOTDIR for a link too; say which it was.
    if (fd < 0 && errno == ENOTDIR) {
        struct stat info {};
        const bool link = ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
        // fstatat may have changed errno, so both outcomes set it again.
        errno = link ? ELOOP : ENOTDIR;
    }
    return fd;
}

int OpenPrivateFolder(int dirFd, const char* name)
{
    // An existing entry is no failure yet; the open that follows finds out whether it is a folder.
    if (::mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST)
        return -1;
    return Opened(OpenFolderNoFollow(dirFd, name));
}

int CheckPrivate(int fd, std::string& reason)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        return -1;
    }
    if (info.st_uid != ::geteuid()) {
        reason = "belongs to another user (uid " + std::to_string(info.st_uid) + "), not to this one (uid " +
                 std::to_string(::geteuid()) + ")";
        return -1;
    }
    if ((info.st_mode & kOthersBits) != 0) {
        reason = "is open to other users (mode " + Octal(info.st_mode) + "); only its owner may have access (" +
                 (S_ISDIR(info.st_mode) ? "chmod 700" : "chmod 600") + ")";
        return -1;
    }
    return 0;
}

std::string OpenErrorText(int error)
{
    return error == ELOOP ? "a symbolic link is in its place, and links are not followed" : std::strerror(error);
}

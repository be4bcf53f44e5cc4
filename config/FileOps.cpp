/*
 * Passes each call straight to the system, while WriteAll builds a complete write on the virtual
 * Write, so a subclass that replaces Write takes effect there too.
 */
#include "config/FileOps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

ssize_t FileOps::Write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int FileOps::Sync(int fd)
{
    return ::fsync(fd);
}

int FileOps::Rename(const char* from, const char* to, bool noReplace)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, noReplace ? RENAME_NOREPLACE : 0);
}

int FileOps::RenameAt(int fromDir, const char* from, int toDir, const char* to)
{
    return ::renameat(fromDir, from, toDir, to);
}

int FileOps::WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = Write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // write sets no errno when it returns 0, and trying again could go on for ever.
        if (written == 0)
            errno = ENOSPC;
        // Pieces written before the failure stay in the file.
        if (written <= 0)
            return -1;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

FileOps& FileOps::System()
{
    static FileOps ops;
    return ops;
}

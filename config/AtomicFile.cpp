#include "config/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename itself is durable only once the folder's entry is on disk.
// Some file systems refuse to sync a folder; the file is in place by then.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ssize_t AtomicFile::Ops::Write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int AtomicFile::Ops::Sync(int fd)
{
    return ::fsync(fd);
}

int AtomicFile::Ops::Rename(const char* from, const char* to, bool noReplace)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, noReplace ? RENAME_NOREPLACE : 0);
}

AtomicFile::Ops& AtomicFile::SystemOps()
{
    static Ops ops;
    return ops;
}

AtomicFile::AtomicFile(std::string path, Ops& ops) : path_(std::move(path)), ops_(ops) {}

int AtomicFile::Commit(std::string_view bytes, mode_t mode) const
{
    return Write(bytes, mode, false);
}

int AtomicFile::Create(std::string_view bytes, mode_t mode) const
{
    return Write(bytes, mode, true);
}

int AtomicFile::WriteAll(int fd, std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t written = ops_.Write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return -1;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

int AtomicFile::Write(std::string_view bytes, mode_t mode, bool noReplace) const
{
    std::string temp = path_ + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    temp = name.data();

    struct stat old {};
    const mode_t newMode = ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : mode;
    bool ok = ::fchmod(fd, newMode) == 0 && WriteAll(fd, bytes) == 0 && ops_.Sync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ops_.Rename(temp.c_str(), path_.c_str(), noReplace) == 0;
    if (!ok) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return -1;
    }
    SyncFolder(FolderOf(path_));
    return 0;
}

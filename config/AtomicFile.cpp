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

AtomicFile::AtomicFile(std::string path, FileOps& ops) : path_(std::move(path)), ops_(ops) {}

int AtomicFile::Commit(std::string_view bytes, mode_t mode) const
{
    return Write(bytes, mode, false);
}

int AtomicFile::Create(std::string_view bytes, mode_t mode) const
{
    return Write(bytes, mode, true);
}

int AtomicFile::Write(std::string_view bytes, mode_t mode, bool noReplace) const
{
    std::string temp = path_ + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL, which never follows a link.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    temp = name.data();

    // lstat: a link in the file's place lends no mode of what it points at.
    struct stat old {};
    const bool replaces = ::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t newMode = replaces ? (old.st_mode & mode & 07777) : mode;
    bool ok = ::fchmod(fd, newMode) == 0 && ops_.WriteAll(fd, bytes) == 0 && ops_.Sync(fd) == 0;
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

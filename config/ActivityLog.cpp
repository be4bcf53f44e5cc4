#include "config/ActivityLog.h"

#include "base/Clock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder that exists already (as a folder or not) counts as made here;
// opening the file below tells the difference.
bool MakeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

ActivityLog::~ActivityLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int ActivityLog::Open(const std::string& workDir, uint32_t uin)
{
    const std::string logs = workDir + "/logs";
    const std::string folder = logs + "/" + std::to_string(uin);
    if (!MakeFolder(logs) || !MakeFolder(folder))
        return -1;
    const std::string path = folder + "/" + LocalTime("%Y-%m-%d.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> guard(lock_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    return 0;
}

std::string ActivityLog::Append(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Stamped under the lock, so that the file's order is the order of the stamps.
    std::string line = LocalTime("[%H:%M:%S] ") + text;
    // Unbuffered: each line reaches the file with its own write call. A failed
    // write is not reported; the line still reaches the list.
    if (fd_ >= 0)
        WriteAll(fd_, line + "\r\n");
    return line;
}

std::string ActivityLog::LocalTime(const char* format) const
{
    const std::time_t now = static_cast<std::time_t>(clock_.NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

#include "config/ActivityLog.h"

#include "base/Clock.h"
#include "base/PrivateFiles.h"
#include "base/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <utility>

namespace {

// Walks workDir/logs/<account>/ one folder at a time from the working
// folder, so that a link anywhere below it is refused rather than followed.
int OpenLogFile(const std::string& workDir, const std::string& account, const std::string& name)
{
    const UniqueFd work(::open(workDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!work.Valid())
        return -1;
    const UniqueFd logs(OpenPrivateFolder(work.Get(), "logs"));
    if (!logs.Valid())
        return -1;
    const UniqueFd folder(OpenPrivateFolder(logs.Get(), account.c_str()));
    if (!folder.Valid())
        return -1;
    return OpenPrivateFile(folder.Get(), name.c_str(), O_CREAT | O_APPEND);
}

} // namespace

ActivityLog::~ActivityLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int ActivityLog::Open(const std::string& workDir, uint32_t uin)
{
    const std::string account = std::to_string(uin);
    const std::string name = LocalTime("%Y-%m-%d.txt");
    const int fd = OpenLogFile(workDir, account, name);
    const int error = errno;
    std::lock_guard<std::mutex> guard(lock_);
    name_ = "logs/" + account + "/" + name;
    if (fd < 0) {
        Failed("cannot be opened: " + OpenErrorText(error));
        return -1;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    failing_ = false;
    return 0;
}

std::string ActivityLog::Append(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Stamped under the lock, so that the file's order is the order of the stamps.
    std::string line = LocalTime("[%H:%M:%S] ") + text;
    // Unbuffered: each line reaches the file with its own write call. A
    // failed write keeps the line in the list all the same.
    if (fd_ >= 0) {
        if (ops_.WriteAll(fd_, line + "\r\n") != 0) {
            if (!failing_)
                Failed("cannot be written: " + std::string(std::strerror(errno)));
            failing_ = true;
        } else {
            failing_ = false;
        }
    }
    return line;
}

std::string ActivityLog::TakeFailure()
{
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(failure_, std::string());
}

void ActivityLog::Failed(const std::string& what)
{
    failure_ = name_ + ": " + what;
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

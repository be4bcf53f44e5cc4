#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::~ChildProcess()
{
    Stop();
}

namespace {

// In the child between fork and exec: only async-signal-safe calls. The
// child is told to end when the benchmark does, however it ends (SIGKILL,
// an unhandled SIGPIPE), so that no world plays on without it; a benchmark
// that ended before the child could ask has a new parent's pid by then.
// What failed goes back through report, which the exec closes.
[[noreturn]] void RunChild(pid_t parent, int out, int report, char* const* args)
{
    int error = 0;
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        error = errno;
    else if (getppid() != parent)
        error = ESRCH;
    else if (dup2(out, STDOUT_FILENO) < 0)
        error = errno;
    else
        execve(args[0], args, environ);
    if (error == 0)
        error = errno;
    while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
}

// 0 once the child's exec has closed report, or the error it reported.
int ChildError(int report)
{
    int error = 0;
    ssize_t got;
    while ((got = read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == sizeof error ? error : 0;
}

} // namespace

int ChildProcess::Start(const std::vector<std::string>& argv)
{
    int outFds[2];
    int reportFds[2];
    if (pipe2(outFds, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(reportFds, O_CLOEXEC) != 0) {
        close(outFds[0]);
        close(outFds[1]);
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The death signal goes to the child when the thread that forked it
    // ends: benchmarks start their children from the main thread.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0)
        RunChild(parent, outFds[1], reportFds[1], args.data());
    const int forkError = errno;
    close(outFds[1]);
    close(reportFds[1]);
    const int failed = pid_ < 0 ? forkError : ChildError(reportFds[0]);
    close(reportFds[0]);
    if (failed != 0) {
        close(outFds[0]);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = -1;
        errno = failed;
        return -1;
    }
    out_ = outFds[0];
    return 0;
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs)
{
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        pollfd readable{out_, POLLIN, 0};
        if (out_ < 0 || poll(&readable, 1, timeoutMs) <= 0)
            return false;
        char piece[4096];
        const ssize_t got = read(out_, piece, sizeof piece);
        if (got <= 0)
            return false;
        pending_.append(piece, static_cast<size_t>(got));
    }
}

double ChildProcess::CpuSeconds() const
{
    if (pid_ < 0)
        return -1;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are plain.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(nameEnd + 2));
    std::string skip;
    // Fields 3 to 13, then utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        fields >> skip;
    long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ChildProcess::Stop()
{
    if (pid_ < 0)
        return -1;
    kill(pid_, SIGTERM);
    return Wait();
}

int ChildProcess::Wait()
{
    if (pid_ < 0)
        return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (out_ >= 0)
        close(out_);
    out_ = -1;
    return status;
}

bool ChildProcess::Running()
{
    int status = 0;
    if (pid_ >= 0 && waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    // Already reaped: Wait's own waitpid fails at once; it closes the pipe.
    Wait();
    return false;
}

std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/'));
}

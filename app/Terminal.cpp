#include "app/Terminal.h"

#include <cerrno>
#include <csignal>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace terminal {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int)
{
    stopRequested = 1;
}

// Echo off for as long as it lives; the settings it found come back at its end.
class QuietInput {
public:
    QuietInput()
    {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~QuietInput()
    {
        if (active_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    QuietInput(const QuietInput&) = delete;
    QuietInput& operator=(const QuietInput&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

void InstallStopHandler()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a read at a prompt returns at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested()
{
    return stopRequested != 0;
}

std::optional<std::string> ReadLine(const std::string& prompt, bool secret)
{
    const bool onTerminal = isatty(STDIN_FILENO) != 0;
    if (onTerminal)
        std::cerr << prompt << std::flush;
    std::optional<QuietInput> quiet;
    if (onTerminal && secret)
        quiet.emplace();
    // Byte by byte, unbuffered, so that the next prompt reads what follows.
    std::string line;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR && !StopRequested())
            continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (onTerminal && secret)
        std::cerr << "\n";
    if (StopRequested() || (ended && line.empty()))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace terminal

#pragma once
// A program started by the benchmark: its standard output comes back through
// a pipe, and its CPU time can be read while it runs.

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] with the given arguments; its standard error is ours.
    // It is sent SIGTERM when this process ends, by whatever signal. Call it
    // from the main thread: the signal follows the thread that started it.
    // 0, or -1 with errno set.
    int Start(const std::vector<std::string>& argv);
    // The next line of the child's output, without the newline. False at the
    // end of the output or when no whole line came within timeoutMs.
    bool ReadLine(std::string& line, int timeoutMs);
    // User and system CPU seconds the child has used so far; -1 when unknown.
    double CpuSeconds() const;
    // Asks the child to end (SIGTERM) and reaps it. The exit status as
    // waitpid gives it, or -1 when no child runs.
    int Stop();
    // Reaps a child that ends by itself.
    int Wait();
    // False once the child has ended (it is reaped then).
    bool Running();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

// The folder that holds the running program, for the programs built beside it.
std::string ProgramFolder();

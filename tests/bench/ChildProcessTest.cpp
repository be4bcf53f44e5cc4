/*
 * Runs real programs through ChildProcess and checks their output, their exit status, a failed
 * start and what becomes of a child whose starter is killed. That last case needs a second
 * process: a forked starter launches the child, sends its pid through a pipe and is then killed,
 * while the test watches the child through /proc.
 */
#include "ChildProcess.h"

#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ended: gone, or a zombie that its new parent has not reaped yet.
bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may hold a ')' itself, so the last one is sought;
    // the state letter follows after one space. A process that is gone gives empty text and so no
    // ')'.
    const size_t nameEnd = text.rfind(')');
    return nameEnd == std::string::npos || text.compare(nameEnd + 2, 1, "Z") == 0;
}

} // namespace

TEST(ChildProcessTest, StartsAProgramAndReadsItsOutput)
{
    ChildProcess child;
    ASSERT_EQ(child.Start({"/bin/echo", "ready"}), 0);
    std::string line;
    ASSERT_TRUE(child.ReadLine(line, 10'000));
    EXPECT_EQ(line, "ready");
    EXPECT_FALSE(child.ReadLine(line, 10'000)) << "the end of its output";
    EXPECT_EQ(child.Wait(), 0);
}

TEST(ChildProcessTest, AProgramThatCannotStartIsRefusedWithItsReason)
{
    ChildProcess child;
    errno = 0;
    EXPECT_EQ(child.Start({"/no/such/program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(child.Pid(), -1);
    EXPECT_EQ(child.Stop(), -1) << "nothing runs";
}

// A benchmark killed by a signal it cannot handle runs no destructor: its
// child must end all the same.
TEST(ChildProcessTest, TheChildEndsWhenItsStarterIsKilled)
{
    int pids[2];
    ASSERT_EQ(pipe(pids), 0);
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        ChildProcess child;
        const pid_t pid = child.Start({"/bin/sleep", "600"}) == 0 ? child.Pid() : -1;
        // A failed start is sent as -1, which the parent's check for a positive pid catches.
        if (write(pids[1], &pid, sizeof pid) != sizeof pid)
            _exit(1);
        pause();
        _exit(0);
    }
    // With this end closed, a starter that dies before writing gives the read an end of file
    // instead of a wait for ever.
    close(pids[1]);
    pid_t child = -1;
    ASSERT_EQ(read(pids[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(pids[0]);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(Ended(child));
    kill(starter, SIGKILL);
    // Only the starter can be waited for here; the sleeper is its child, not this process's, so
    // its end is polled.
    waitpid(starter, nullptr, 0);
    EXPECT_TRUE(PollUntil([&] { return Ended(child); }, std::chrono::seconds(20)));
    if (!Ended(child))
        kill(child, SIGKILL);
}

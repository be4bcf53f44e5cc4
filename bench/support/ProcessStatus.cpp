/*
 * Reads memory, thread, open file and CPU figures from /proc, the allocator and getrusage.
 * SampleProcess gathers the first three for any pid and adds the heap for pid 0 alone, since
 * mallinfo2 sees just the calling process. A figure that cannot be read from /proc is -1, so one
 * failure leaves the others usable.
 */
#include "ProcessStatus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <system_error>

namespace {

std::string ProcFolder(pid_t pid)
{
    return pid == 0 ? "/proc/self" : "/proc/" + std::to_string(pid);
}

long OpenFileCount(pid_t pid)
{
    std::error_code error;
    long count = 0;
    for (std::filesystem::directory_iterator it(ProcFolder(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    // The listing holds its own descriptor while it runs, when it lists this process.
    return error ? -1 : count - (pid == 0 ? 1 : 0);
}

} // namespace

long StatusField(const std::string& name, pid_t pid)
{
    std::ifstream in(ProcFolder(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The colon keeps a name from matching a longer one. atol skips the blanks and stops at
        // the unit: "VmRSS:   5120 kB" gives 5120.
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

ProcessSample SampleProcess(pid_t pid)
{
    ProcessSample sample{StatusField("VmRSS", pid), StatusField("Threads", pid), OpenFileCount(pid)};
    if (pid == 0) {
        // Summed over every arena, with the blocks mapped on their own.
        const struct mallinfo2 heap = mallinfo2();
        sample.heapInUseKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    }
    return sample;
}

double OwnCpuSeconds()
{
    // Covers all threads of this process but not a running child.
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

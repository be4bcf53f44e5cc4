#pragma once
// What the kernel reports of a running process: the figures a long run
// watches for growth.

#include <sys/types.h>

#include <string>

// A "Name:   value" line of /proc/<pid>/status (pid 0: this process); -1
// when it is missing.
long StatusField(const std::string& name, pid_t pid = 0);

struct ProcessSample {
    long residentKb = -1;
    long threads = -1;
    long openFiles = -1;
    // What the allocator has handed out and not had back, with the freed
    // chunks that its per-thread caches keep for reuse (a few hundred KiB
    // at most a thread); only known of this process (-1 for another).
    // Resident memory that grows while this stays flat is the allocator
    // keeping freed pages, not a leak.
    long heapInUseKb = -1;
};

// pid 0: this process.
ProcessSample SampleProcess(pid_t pid = 0);

// User and system CPU seconds this process has used so far.
double OwnCpuSeconds();

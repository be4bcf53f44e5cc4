#pragma once
// Benchmarks of many accounts hold a socket or two per account, more than
// the usual soft limit of open files allows.

#include <sys/resource.h>

inline void RaiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

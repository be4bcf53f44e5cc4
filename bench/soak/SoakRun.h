#pragma once
// One soak: the accounts of this process play against vendra-world in a
// process of its own, both on a clock sped up by the same factor, for a
// number of game days; both processes are sampled every game hour.

#include "BenchWorld.h"
#include "ProcessStatus.h"
#include "QuietView.h"

#include <functional>
#include <vector>

struct SoakOptions : BenchFleet {
    int days = 7;
    // The first days are left out of the trends: caches and the
    // allocator's arenas fill while every account meets its world.
    int warmupDays = 1;
    bool verbose = false;
    // Where the accounts' log files stay after the run; empty: a temporary
    // folder that goes with the run.
    std::string logFolder;
};

struct SoakSample {
    int hour = 0;
    ProcessSample client;
    ProcessSample world;
    // Everything the accounts played since the start.
    PlayCounts counts;
    double clientCpu = 0;
    double worldCpu = 0;
    // Real seconds since the start.
    double realSeconds = 0;
};

struct SoakResult {
    std::vector<SoakSample> samples;
    // The fewest rounds that any one account ended.
    long fewestRounds = 0;
    // The accounts' level in the world at the start.
    int startLevel = 0;
};

// 0 with every sample, or -1 with a reason on standard error. onSample sees
// each sample as it is taken.
int RunSoak(const SoakOptions& options, const std::function<void(const SoakSample&)>& onSample, SoakResult& result);

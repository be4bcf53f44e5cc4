#pragma once
// Watches a headless run second by second: how many key fetches and
// connection attempts each second brings, when every
// account has ended its first round, and, with an outage, stops the world
// for a while and times how long the accounts take to play again.

#include "ScanRun.h"

#include "BenchAccounts.h"

#include <functional>
#include <memory>
#include <vector>

struct WatchedWorld {
    ChildProcess& process;
    // Where its configuration was written; it starts again from there.
    std::string folder;
    uint16_t port = 0;
    // Its Qzone services' port; 0 when it serves none.
    uint16_t qzonePort = 0;
    // The CPU seconds of the world process that was stopped, if one was.
    double stoppedCpu = 0;
};

// Running totals of the key fetches and the connection attempts so far.
struct StartCounters {
    std::function<long()> keyFetches;
    std::function<long()> connects;
};

// Lets the run go on for o.seconds; with o.restartSeconds the world is
// stopped a quarter into the run for that long and started again on the
// same ports. Fills the watch's figures; -1 when the world did not start
// again.
int WatchRun(const ScanOptions& o, const std::vector<std::unique_ptr<BenchAccount>>& accounts,
             const StartCounters& counters, WatchedWorld& world, ScanFigures& f);

#pragma once
// One run: N headless accounts of this process scan at real speed against
// vendra-world in a process of its own for a fixed time.

#include "ScanFigures.h"

#include "BenchWorld.h"

constexpr int kBlockingHttpKeys = 2;

struct ScanOptions : BenchFleet {
    int seconds = 60;
    // The accounts as panels of the main window (offscreen) rather than
    // headless views.
    bool window = false;
    // Every round kept in a history.db of the run's, by the program's writer.
    bool history = false;
    // Seconds the world is down a quarter into the run; 0: it stays up.
    int restartSeconds = 0;
    // 1: every session start takes its turn at the governor, as in the
    // program; 0: none does.
    int governed = 1;
    // 1: the accounts fetch their keys over HTTP from the world's Qzone
    // services, as the program does, each answer delayed by webDelayMs;
    // 2: the same, each fetch holding a blocking thread for its requests;
    // 0: from memory, without the network.
    int httpKeys = 0;
    int webDelayMs = 0;
    // How many key fetches the governor lets run at once; 0: its default.
    int keysInFlight = 0;
};

// 0 with the figures, or -1 with a reason on standard error.
int RunScan(const ScanOptions& options, ScanFigures& figures);

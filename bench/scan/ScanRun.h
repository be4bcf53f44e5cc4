#pragma once
// One run: N headless accounts of this process scan at real speed against
// vendra-world in a process of its own for a fixed time.

#include "ScanFigures.h"

#include <string>

struct ScanOptions {
    int accounts = 1;
    int seconds = 60;
    int stores = 3;
    int worldPlayers = 5;
    // Friends of each account, the same at every count so that the figures
    // per account compare like with like.
    int friends = 50;
    // The accounts' pause between rounds, in minutes.
    int rescanMinutes = 20;
    // The folder that holds vendra-world and the game data.
    std::string programFolder;
    // The accounts as panels of the main window (offscreen) rather than
    // headless views.
    bool window = false;
};

// A "Name:   value" line of /proc/self/status; -1 when it is missing.
long StatusField(const std::string& name);

// 0 with the figures, or -1 with a reason on standard error.
int RunScan(const ScanOptions& options, ScanFigures& figures);

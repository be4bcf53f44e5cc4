#pragma once
// The accounts of one run as panels of the program's main window, on the
// offscreen platform: what the window side adds to a scanning account.

#include "ScanFigures.h"

#include "config/AccountSettings.h"
#include "logic/CAccountRunner.h"

#include <cstdint>
#include <vector>

struct WindowAccount {
    uint32_t uin;
    AccountSettings settings;
};

// Logs the accounts into a main window, lets them scan for `seconds` while
// the window's event loop runs, and fills the resident memory (from the
// window's own start as the baseline), the threads, the UI thread's CPU
// seconds while all scan, the time to switch from one account to another,
// and what the accounts played as their logs tell it.
void ScanInWindow(const AccountContext& context, const std::vector<WindowAccount>& accounts, int seconds,
                  ScanFigures& f);

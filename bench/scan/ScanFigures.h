#pragma once
// What one run of N accounts measured, how a run hands it to the program
// that started it, and the table that compares runs.

#include "QuietView.h"

#include <iosfwd>
#include <string>
#include <vector>

struct ScanFigures {
    int accounts = 0;
    double seconds = 0;
    // CPU seconds (user + system) spent during the scanning time.
    double cpu = 0;
    double worldCpu = 0;
    // With the window: CPU seconds of its UI thread alone, over the
    // seconds while every account was logged in and scanning.
    double uiCpu = 0;
    double uiSeconds = 0;
    // With the window: from choosing another account in the list until its
    // panel is painted, the mean and the longest of the switches measured.
    double switchMs = 0;
    double switchMaxMs = 0;
    // Resident memory before the accounts existed and while they ran.
    long baselineKb = 0;
    long runningKb = 0;
    long threads = 0;
    int accountsWelcomed = 0;
    // The fewest rounds that any one account ended.
    long fewestRounds = 0;
    PlayCounts counts;
    int governed = 0;
    // Key fetches and connection attempts in the busiest second of the run,
    // and of the time after the world came back.
    long peakKeyFetches = 0;
    long peakConnects = 0;
    long recoveryPeakKeyFetches = 0;
    long recoveryPeakConnects = 0;
    // From the start until every account had ended a round; from the
    // world's return until every account had ended one more. -1: not
    // within the run.
    double firstRoundSeconds = -1;
    double recoverySeconds = -1;
    // Accounts whose scan had ended by itself at the end of the run.
    long accountsLost = 0;

    double CpuPerAccountHour() const;
    double WorldCpuPerAccountHour() const;
    double KbPerAccount() const;
    double RoundsPerAccountHour() const;

    // One line of text, read back by FromRow.
    std::string ToRow() const;
    static bool FromRow(const std::string& row, ScanFigures& out);
};

void PrintTable(std::ostream& out, const std::vector<ScanFigures>& runs);
// The CPU of one count with the round history against the same count without.
void PrintHistoryCost(std::ostream& out, const ScanFigures& without, const ScanFigures& with);
// The busiest seconds, the first rounds and the recovery after an outage.
void PrintStartsTable(std::ostream& out, const std::vector<ScanFigures>& runs);

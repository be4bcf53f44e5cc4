#pragma once
// The headless accounts of a whole-program benchmark, each with a view that
// only counts what it played.

#include "BenchWorld.h"
#include "QuietView.h"

#include "logic/CAccountRunner.h"

#include <memory>
#include <vector>

struct BenchAccount {
    QuietView view;
    std::unique_ptr<CAccountRunner> runner;
};

// What the accounts share: the clock (the world's speed), the scheduler,
// the keys, the game data and the world's game server. No log files unless
// workDir names a folder.
AccountContext BenchContext(const CDataConfig& data, KnownKeys& keys, TaskScheduler& scheduler, uint16_t port,
                            const std::string& workDir = "");
AccountSettings BenchSettings(const BenchFleet& fleet, uint32_t uin);
std::vector<std::unique_ptr<BenchAccount>> MakeAccounts(const BenchFleet& fleet, const AccountContext& context);
// What the accounts played, all together.
struct FleetTally {
    PlayCounts counts;
    // The fewest rounds that any one account ended.
    long fewestRounds = 0;
    int accountsWelcomed = 0;
};
FleetTally Tally(const std::vector<std::unique_ptr<BenchAccount>>& accounts);
// The same from each account's counts, whatever view counted them.
FleetTally Tally(const std::vector<PlayCounts>& accounts);

// Rounds per account-hour between each account's first and last round
// end, over the accounts that ended two or more: the pace of the rounds
// once under way, apart from when each account started (a run's own
// rounds per account-hour also counts how late the governor let the last
// accounts begin). 0 when no account ended two.
double PacedRoundsPerAccountHour(const std::vector<std::unique_ptr<BenchAccount>>& accounts);

// Every engine is told first, so that their scans end side by side.
void StopAll(std::vector<std::unique_ptr<BenchAccount>>& accounts);

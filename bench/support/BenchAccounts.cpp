/*
 * Builds the headless accounts of a run, stops them, and reduces what their views counted to fleet
 * figures. MakeAccounts gives each account a runner on one common context, which holds bare
 * pointers to the scheduler, its clock, the keys and the game data, so these must outlive its use.
 * The tallies read the views, which StopAll destroys with the runners, so take them before it.
 */
#include "BenchAccounts.h"

#include "config/AccountSettings.h"

#include <algorithm>
#include <limits>

AccountContext BenchContext(const CDataConfig& data, KnownKeys& keys, TaskScheduler& scheduler, uint16_t port,
                            const std::string& workDir)
{
    AccountContext context;
    context.clock = &scheduler.Clock();
    context.scheduler = &scheduler;
    context.keys = &keys;
    context.game_data = &data;
    context.endpoints.game_proxy = Endpoint::Tcp("127.0.0.1", port);
    context.program_start = context.clock->NowSeconds();
    context.work_dir = workDir;
    return context;
}

AccountSettings BenchSettings(const BenchFleet& fleet, uint32_t uin)
{
    AccountSettings settings;
    settings.uin = uin;
    settings.first_time = 0;
    settings.check_auto_boss = 1;
    settings.rescan_interval = fleet.rescanMinutes;
    return settings;
}

std::vector<std::unique_ptr<BenchAccount>> MakeAccounts(const BenchFleet& fleet, const AccountContext& context)
{
    std::vector<std::unique_ptr<BenchAccount>> accounts;
    for (int i = 0; i < fleet.accounts; ++i) {
        const uint32_t uin = kFirstBenchUin + i;
        auto a = std::make_unique<BenchAccount>();
        // The runner reports to a view inside the heap-allocated BenchAccount, whose address holds
        // while the vector grows. The view is declared before the runner and so outlives it.
        a->runner = std::make_unique<CAccountRunner>(context, uin, BenchSkey(uin),
                                                     BenchSettings(fleet, uin), a->view);
        accounts.push_back(std::move(a));
    }
    return accounts;
}

void StopAll(std::vector<std::unique_ptr<BenchAccount>>& accounts)
{
    for (auto& a : accounts)
        a->runner->RequestStop();
    accounts.clear();
}

double PacedRoundsPerAccountHour(const std::vector<std::unique_ptr<BenchAccount>>& accounts)
{
    double cycles = 0;
    double ms = 0;
    for (const auto& a : accounts) {
        const RoundSpan span = a->view.Rounds();
        if (span.rounds < 2)
            continue;
        // Three round ends at 0, 20 and 40 minutes make two cycles in 2,400,000 ms: 3 rounds an
        // hour. Summing before dividing gives longer spans more weight.
        cycles += static_cast<double>(span.rounds - 1);
        ms += static_cast<double>(span.lastMs - span.firstMs);
    }
    return ms > 0 ? cycles * 3'600'000.0 / ms : 0;
}

FleetTally Tally(const std::vector<std::unique_ptr<BenchAccount>>& accounts)
{
    std::vector<PlayCounts> counts;
    for (const auto& a : accounts)
        counts.push_back(a->view.Counts());
    return Tally(counts);
}

FleetTally Tally(const std::vector<PlayCounts>& accounts)
{
    FleetTally t;
    // The maximum lets the first account set the minimum; an empty fleet reports 0 instead.
    t.fewestRounds = accounts.empty() ? 0 : std::numeric_limits<long>::max();
    for (const PlayCounts& c : accounts) {
        t.counts += c;
        t.fewestRounds = std::min(t.fewestRounds, c.roundsEnded);
        t.accountsWelcomed += c.welcomes > 0 ? 1 : 0;
    }
    return t;
}

/*
 * Sets up one run and collects its figures. RunScan prepares the data, starts the world and hands
 * both to Measure, which builds the scheduler, governor and keys, lets the accounts play in a
 * window or headless, and takes CPU and time as differences around that. Headless runs go through
 * WatchRun, which may replace the world process along the way; the two functions share it through
 * WatchedWorld.
 */
#include "ScanRun.h"

#include "BenchAccounts.h"
#include "ProcessStatus.h"
#include "RunWatch.h"
#include "StartStages.h"
#include "WindowRun.h"

#include "base/Clock.h"
#include "base/LogChannel.h"
#include "history/HistoryWriter.h"
#include "login/CSessionKeys.h"
#include "logic/CConnectionGovernor.h"
#include "model/CDataConfig.h"

#include <iostream>
#include <memory>
#include <vector>

namespace {

// Where the program would reach Qzone, all pointed at the world's services.
void PointAtQzone(uint16_t port, Endpoints& endpoints)
{
    Endpoint qzone = Endpoint::Web("127.0.0.1");
    qzone.port = port;
    endpoints.qzone_frame = endpoints.game_app = endpoints.qzone_g = qzone;
}

int Measure(const ScanOptions& o, const CDataConfig& data, WatchedWorld& watched, ScanFigures& f)
{
    ChildProcess& world = watched.process;
    KnownKeys keys(o.accounts);
    TaskScheduler scheduler(SystemClock::Instance());
    // Made before the accounts and gone after them, as in the program.
    std::unique_ptr<HistoryWriter> history;
    if (o.history)
        history = std::make_unique<HistoryWriter>(HistoryWriterOptions{watched.folder});
    GovernorSettings limits;
    if (o.keysInFlight > 0)
        limits.limits.key_fetch.in_flight = o.keysInFlight;
    CConnectionGovernor governor(scheduler, limits);
    AccountContext context = BenchContext(data, keys, scheduler, watched.port);
    context.rounds = history.get();
    context.governor = o.governed != 0 ? &governor : nullptr;
    LogChannel keysLog;
    std::unique_ptr<CSessionKeys> blockingKeys;
    if (o.httpKeys != 0) {
        PointAtQzone(watched.qzonePort, context.endpoints);
        // Without a driver every fetch waits on a thread of the blocking pool.
        if (o.httpKeys == kBlockingHttpKeys)
            blockingKeys = std::make_unique<CSessionKeys>(context.endpoints, keysLog);
        // Only kBlockingHttpKeys makes the object; with httpKeys 1 the pointer becomes null here,
        // so the in-memory keys are not used either.
        context.keys = blockingKeys.get();
    }
    StartStages stages;
    context.start_watch = &stages;
    f.governed = o.governed;
    // Taken before the accounts exist, so creating them and starting their scans is part of the
    // measured CPU.
    const double cpu0 = OwnCpuSeconds();
    const double world0 = world.CpuSeconds();
    const int64_t start = SystemClock::Instance().SteadyMs();
    if (o.window) {
        std::vector<WindowAccount> accounts;
        for (int i = 0; i < o.accounts; ++i)
            accounts.push_back({kFirstBenchUin + i, BenchSettings(o, kFirstBenchUin + i)});
        // WatchRun is not used here, so the peaks stay 0 and the first-round and recovery times
        // -1.
        ScanInWindow(context, accounts, o.seconds, f);
    } else {
        // Read before MakeAccounts, as KbPerAccount subtracts it from runningKb.
        f.baselineKb = StatusField("VmRSS");
        auto accounts = MakeAccounts(o, context);
        for (auto& a : accounts)
            a->runner->ToggleScan();
        // Without the governor a connection follows each key fetch at once.
        // Fetches over HTTP are counted by the governor alone.
        const StartCounters counters{
            [&] { return o.httpKeys != 0 ? governor.GrantedCount(GovernedKind::KeyFetch) : keys.Fetches(); },
            [&] { return o.governed != 0 ? governor.GrantedCount(GovernedKind::GameConnect) : keys.Fetches(); }};
        if (WatchRun(o, accounts, counters, watched, f) != 0)
            return -1;
        // Memory, threads and tallies are read before StopAll, while the accounts are still there
        // to be measured.
        f.runningKb = StatusField("VmRSS");
        f.threads = StatusField("Threads");
        const FleetTally played = Tally(accounts);
        f.counts = played.counts;
        f.fewestRounds = played.fewestRounds;
        f.accountsWelcomed = played.accountsWelcomed;
        std::cerr << "paced rounds/acct-h: " << PacedRoundsPerAccountHour(accounts) << "\n";
        StopAll(accounts);
    }
    stages.Print(std::cerr, o.accounts);
    // Ticks that ran a quarter second or more after their time: the
    // accounts' own scheduler was what held them up.
    std::cerr << "late ticks: " << scheduler.CurrentLoad().late_runs << "\n";
    f.cpu = OwnCpuSeconds() - cpu0;
    // A stopped world's CPU has to be added to its successor's: with 2 seconds at the start, 10
    // when stopped and 5 in the new process, the run cost 10 - 2 + 5 = 13.
    f.worldCpu = watched.stoppedCpu > 0 ? watched.stoppedCpu - world0 + world.CpuSeconds()
                                         : world.CpuSeconds() - world0;
    f.seconds = static_cast<double>(SystemClock::Instance().SteadyMs() - start) / 1000.0;
    return 0;
}

} // namespace

int RunScan(const ScanOptions& o, ScanFigures& figures)
{
    CDataConfig data;
    if (PrepareBench(o, data) != 0)
        return -1;
    // Declared before the world, so it is destroyed after it and the folder object outlasts the
    // process object.
    const TempFolder folder;
    ChildProcess world;
    ScanOptions served = o;
    // With keys from memory the delay is -1 and the world serves no Qzone.
    served.qzoneDelayMs = o.httpKeys != 0 ? o.webDelayMs : -1;
    uint16_t qzonePort = 0;
    const uint16_t port = StartWorld(served, folder.Path(), world, &qzonePort);
    ScanFigures f;
    f.accounts = o.accounts;
    WatchedWorld watched{world, folder.Path(), port, qzonePort};
    if (port == 0 || Measure(o, data, watched, f) != 0)
        return -1;
    // Written on success alone; a failed run leaves the caller's figures as they were.
    figures = f;
    return 0;
}

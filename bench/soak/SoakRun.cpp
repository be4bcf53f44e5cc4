#include "SoakRun.h"

#include "BenchAccounts.h"

#include "base/Clock.h"
#include "model/CDataConfig.h"

#include <algorithm>
#include <csignal>
#include <iostream>

namespace {

constexpr int64_t kHourMs = 3'600'000;
// How soon in real time an interrupted run notices that it must end.
constexpr int64_t kStopCheckRealMs = 200;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

// False when the run is interrupted first.
bool SleepUntil(ScaledClock& clock, int64_t deadline)
{
    const auto step = static_cast<int64_t>(kStopCheckRealMs * clock.Factor());
    for (int64_t now = clock.NowMs(); now < deadline && !stopRequested; now = clock.NowMs())
        clock.SleepMs(std::min(deadline - now, step));
    return !stopRequested;
}

int Play(const SoakOptions& o, const CDataConfig& data, ChildProcess& world, uint16_t port, const std::string& logs,
         const std::function<void(const SoakSample&)>& onSample, SoakResult& result)
{
    // The world's clock started a moment earlier; the difference is the
    // time it took to start, far below a game hour.
    ScaledClock clock(o.speed, SystemClock::Instance().NowMs());
    TaskScheduler scheduler(clock);
    KnownKeys keys(o.accounts);
    auto accounts = MakeAccounts(o, BenchContext(data, keys, scheduler, port, logs));
    for (auto& a : accounts)
        a->runner->ToggleScan();
    // An interrupted run still ends its accounts and the world, removes its
    // files and reports what it sampled so far.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    const int64_t start = clock.NowMs();
    const double cpu0 = OwnCpuSeconds();
    const double world0 = world.CpuSeconds();
    // Room for every sample at once, so that the soak's own list does not
    // show as the client's growth.
    result.samples.reserve(o.days * 24 + 1);
    for (int hour = 0; hour <= o.days * 24; ++hour) {
        if (!SleepUntil(clock, start + hour * kHourMs))
            break;
        if (!world.Running()) {
            std::cerr << "bench_soak: vendra-world ended in game hour " << hour << "\n";
            StopAll(accounts);
            return -1;
        }
        SoakSample s;
        s.hour = hour;
        s.client = SampleProcess();
        s.world = SampleProcess(world.Pid());
        s.counts = Tally(accounts).counts;
        s.clientCpu = OwnCpuSeconds() - cpu0;
        s.worldCpu = world.CpuSeconds() - world0;
        s.realSeconds = static_cast<double>(clock.NowMs() - start) / o.speed / 1000.0;
        result.samples.push_back(s);
        onSample(s);
    }
    result.fewestRounds = Tally(accounts).fewestRounds;
    StopAll(accounts);
    return 0;
}

// The soak's accounts start where the game has nothing left to unlock: at
// the level of the last goods and with every tycoon met, so that what they
// keep for the game stays the same from day to day.
BenchFleet Settled(const SoakOptions& o, const CDataConfig& data)
{
    BenchFleet fleet = o;
    for (const auto& [id, goods] : data.GoodsTable())
        if (goods.type == CDataConfig::kGoodsType)
            fleet.level = std::max(fleet.level, goods.unlock_lvl);
    fleet.knowsEveryTycoon = true;
    return fleet;
}

} // namespace

int RunSoak(const SoakOptions& o, const std::function<void(const SoakSample&)>& onSample, SoakResult& result)
{
    CDataConfig data;
    if (PrepareBench(o, data) != 0)
        return -1;
    // The world's configuration, and the accounts' log files unless they
    // are to stay.
    const TempFolder folder;
    ChildProcess world;
    const BenchFleet settled = Settled(o, data);
    const uint16_t port = StartWorld(settled, folder.Path(), world);
    if (port == 0)
        return -1;
    result.startLevel = settled.level;
    return Play(o, data, world, port, o.logFolder.empty() ? folder.Path() : o.logFolder, onSample, result);
}

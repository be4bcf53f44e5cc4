/*
 * Samples two running totals once a second while the accounts play and keeps the highest
 * one-second increase of each. PeakRate turns a total into increases; AllPlayedSince compares
 * round counts with an earlier snapshot, which dates the first round and the recovery. An outage
 * runs inside the same loop, which sleeps through it and then takes fresh snapshots.
 */
#include "RunWatch.h"

#include "base/Clock.h"

#include <algorithm>
#include <iostream>

namespace {

constexpr int64_t kSampleMs = 1000;

// True when every account has ended more rounds than it had at `from`.
bool AllPlayedSince(const std::vector<std::unique_ptr<BenchAccount>>& accounts, const std::vector<long>& from)
{
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i]->view.Counts().roundsEnded <= from[i])
            return false;
    }
    return true;
}

std::vector<long> RoundsNow(const std::vector<std::unique_ptr<BenchAccount>>& accounts)
{
    std::vector<long> rounds;
    rounds.reserve(accounts.size());
    for (const auto& a : accounts)
        rounds.push_back(a->view.Counts().roundsEnded);
    return rounds;
}

// The busiest second so far of a running total.
class PeakRate {
public:
    explicit PeakRate(std::function<long()> total) : total_(std::move(total)), last_(total_()) {}
    // The count of the second that just ended.
    long Sample()
    {
        const long now = total_();
        const long count = now - last_;
        last_ = now;
        return count;
    }
    void Restart() { last_ = total_(); }

private:
    std::function<long()> total_;
    long last_;
};

} // namespace

int WatchRun(const ScanOptions& o, const std::vector<std::unique_ptr<BenchAccount>>& accounts,
             const StartCounters& counters, WatchedWorld& world, ScanFigures& f)
{
    IClock& clock = SystemClock::Instance();
    const int64_t start = clock.SteadyMs();
    const int64_t end = start + int64_t{o.seconds} * 1000;
    // With 60 seconds the stop falls 15000 ms after the start; the end stays put, so the outage
    // comes out of the run's own time.
    const int64_t downAt = o.restartSeconds > 0 ? start + int64_t{o.seconds} * 1000 / 4 : IClock::kNever;
    const std::vector<long> none(accounts.size(), 0);
    std::vector<long> atReturn;
    int64_t returnedAt = -1;
    PeakRate fetches(counters.keyFetches);
    PeakRate connects(counters.connects);
    for (int64_t next = start + kSampleMs; next <= end; next += kSampleMs) {
        // The targets are fixed times, so a late sample shortens the next wait instead of shifting
        // the rest.
        clock.SleepMs(std::max<int64_t>(0, next - clock.SteadyMs()));
        const long fetched = fetches.Sample();
        const long connected = connects.Sample();
        f.peakKeyFetches = std::max(f.peakKeyFetches, fetched);
        f.peakConnects = std::max(f.peakConnects, connected);
        if (returnedAt >= 0) {
            f.recoveryPeakKeyFetches = std::max(f.recoveryPeakKeyFetches, fetched);
            f.recoveryPeakConnects = std::max(f.recoveryPeakConnects, connected);
        }
        if (f.firstRoundSeconds < 0 && AllPlayedSince(accounts, none))
            f.firstRoundSeconds = static_cast<double>(clock.SteadyMs() - start) / 1000.0;
        if (returnedAt >= 0 && f.recoverySeconds < 0 && AllPlayedSince(accounts, atReturn))
            f.recoverySeconds = static_cast<double>(clock.SteadyMs() - returnedAt) / 1000.0;
        if (clock.SteadyMs() < downAt || returnedAt >= 0)
            continue;
        // Read before Stop, since the new process counts its CPU from zero; Measure adds the two.
        world.stoppedCpu = world.process.CpuSeconds();
        world.process.Stop();
        clock.SleepMs(int64_t{o.restartSeconds} * 1000);
        ScanOptions again = o;
        // The accounts are not told of new ports, so the world has to come back on the old ones.
        again.gamePort = world.port;
        again.qzonePort = world.qzonePort;
        again.qzoneDelayMs = world.qzonePort != 0 ? o.webDelayMs : -1;
        if (StartWorld(again, world.folder, world.process) != world.port) {
            std::cerr << "bench_scan: the world did not start again on port " << world.port << "\n";
            return -1;
        }
        returnedAt = clock.SteadyMs();
        atReturn = RoundsNow(accounts);
        // Both totals start over from here, so attempts made during the outage do not count as one
        // recovery second.
        fetches.Restart();
        connects.Restart();
        // The next sample is due a second after the return; otherwise the missed seconds would be
        // sampled at once, without sleeping.
        next = returnedAt;
    }
    for (const auto& a : accounts)
        f.accountsLost += a->runner->ScanRunning() ? 0 : 1;
    return 0;
}

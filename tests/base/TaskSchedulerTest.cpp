#include "base/TaskScheduler.h"

#include "../support/PollUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A strand that reschedules itself a number of times, `period` apart, and
// notes when each run began and whether two of its runs ever overlapped.
struct Ticker {
    Ticker(TaskScheduler& scheduler, int64_t period, int runs)
        : clock(scheduler.Clock()), period(period), left(runs), strand(scheduler, [this] { Run(); })
    {
    }

    void Run()
    {
        if (busy.exchange(true))
            overlapped = true;
        const int64_t now = clock.SteadyMs();
        if (now < due)
            early = true;
        times.push_back(now);
        if (--left > 0) {
            due = now + period;
            strand.RunAt(due);
        }
        busy = false;
    }

    IClock& clock;
    const int64_t period;
    std::atomic<int> left;
    int64_t due = 0;
    std::vector<int64_t> times;
    std::atomic<bool> busy{false};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> early{false};
    TaskScheduler::Strand strand; // last: its task uses the rest
};

using Tickers = std::vector<std::unique_ptr<Ticker>>;

void StartNow(Tickers& tickers, const IClock& clock)
{
    for (auto& t : tickers) {
        t->due = clock.SteadyMs();
        t->strand.RunNow();
    }
}

// Waits (real time) for the last run of every ticker.
bool AllDone(const Tickers& tickers, std::chrono::milliseconds limit)
{
    return PollUntil([&] {
        return std::all_of(tickers.begin(), tickers.end(), [](const auto& t) { return t->left <= 0; });
    }, limit);
}

TEST(TaskScheduler, ManyStrandsRunSeriallyAtTheirTimesOnAFewThreads)
{
    ManualClock clock(1'000'000);
    TaskScheduler scheduler(clock, 2);
    Tickers tickers;
    for (int i = 0; i < 200; ++i)
        tickers.push_back(std::make_unique<Ticker>(scheduler, 100 + i % 7 * 150, 20));
    StartNow(tickers, clock);
    ASSERT_TRUE(AllDone(tickers, std::chrono::seconds(30)));
    for (auto& t : tickers) {
        EXPECT_FALSE(t->overlapped);
        EXPECT_FALSE(t->early);
        ASSERT_EQ(t->times.size(), 20u);
        // The clock jumps from one due time to the next: each run is on time.
        EXPECT_EQ(t->times.back() - t->times.front(), 19 * t->period);
    }
    // No count of late runs here: while one thread runs a ticker, the other
    // may jump the manual clock to the next due time before the ticker has
    // asked for its own, earlier one.
}

TEST(TaskScheduler, ARunLongAfterItsDueTimeIsCountedLate)
{
    ManualClock clock(1'000'000);
    TaskScheduler scheduler(clock, 2);
    std::atomic<int> runs{0};
    TaskScheduler::Strand strand(scheduler, [&] { ++runs; });
    strand.RunAt(clock.SteadyMs() + 500);
    ASSERT_TRUE(PollUntil([&] { return runs == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(scheduler.CurrentLoad().late_runs, 0u);
    strand.RunAt(clock.SteadyMs() - TaskScheduler::kLateMs - 1);
    ASSERT_TRUE(PollUntil([&] { return runs == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(scheduler.CurrentLoad().late_runs, 1u);
    EXPECT_EQ(scheduler.CurrentLoad().queued, 0u);
}

// Due times are monotonic: a wall set back by a day must not hold the
// strands for a day, nor a wall set forward run their work at once.
TEST(TaskScheduler, AWallStepEitherWayKeepsEveryStrandOnItsPeriod)
{
    constexpr int64_t kDay = 86'400'000;
    for (const int64_t step : {-kDay, kDay}) {
        SCOPED_TRACE(step);
        // One clock second per real millisecond: a day's freeze would take
        // more than a minute.
        ScaledClock clock(1000.0, 1'000'000);
        TaskScheduler scheduler(clock, 2);
        Tickers tickers;
        for (int i = 0; i < 4; ++i)
            tickers.push_back(std::make_unique<Ticker>(scheduler, 1'000 + i * 500, 20));
        StartNow(tickers, clock);
        ASSERT_TRUE(PollUntil([&] { return tickers[0]->left <= 10; }, std::chrono::seconds(10)));
        clock.StepWall(step);
        ASSERT_TRUE(AllDone(tickers, std::chrono::seconds(20)));
        for (auto& t : tickers) {
            EXPECT_FALSE(t->early);
            EXPECT_EQ(t->times.size(), 20u);
        }
    }
}

TEST(TaskScheduler, ABlockingJobHoldsItsStrandAndAStrandWaitsForItsJobsToEnd)
{
    ManualClock clock;
    TaskScheduler scheduler(clock, 2);
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    std::atomic<bool> jobDone{false};
    std::atomic<bool> beside{false};
    std::unique_ptr<TaskScheduler::Strand> strand;
    strand = std::make_unique<TaskScheduler::Strand>(scheduler, [&] {
        if (runs++ == 0) {
            strand->Block([&] {
                while (!release)
                    std::this_thread::yield();
                jobDone = true;
            });
        }
    });
    strand->RunNow();
    ASSERT_TRUE(PollUntil([&] { return runs == 1; }, std::chrono::seconds(10)));
    // Asked to run while its job blocks: it runs only after the job.
    strand->RunNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runs.load(), 1);
    release = true;
    ASSERT_TRUE(PollUntil([&] { return runs == 2; }, std::chrono::seconds(10)));
    EXPECT_TRUE(jobDone);

    // A job beside the strand keeps it until the job returned.
    std::atomic<bool> letGo{false};
    strand->Beside([&] {
        while (!letGo)
            std::this_thread::yield();
        beside = true;
    });
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        letGo = true;
    });
    strand.reset();
    EXPECT_TRUE(beside);
    late.join();
}

} // namespace

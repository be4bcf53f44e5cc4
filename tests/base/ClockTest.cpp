/*
 * Checks that the clocks move by the amounts asked for and keep time of day apart from elapsed
 * time. The manual clock allows exact values; the scaled one runs on by itself, so its readings
 * are only bounded.
 */
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <initializer_list>

TEST(ClockTest, ManualClockMovesOnlyWhenSleptOrAdvanced)
{
    ManualClock clock(10'000);
    EXPECT_EQ(clock.NowSeconds(), 10);
    // 10'000 + 120'500 gives 130'500; the 500 advanced below makes 131'000, which is second 131.
    clock.SleepMs(120'500);
    EXPECT_EQ(clock.NowMs(), 130'500);
    clock.Advance(500);
    EXPECT_EQ(clock.NowSeconds(), 131);
}

TEST(ClockTest, ScaledClockRunsFasterThanRealTime)
{
    ScaledClock clock(1000.0, 1'000'000);
    const int64_t before = clock.NowMs();
    clock.SleepMs(2000); // two clock seconds, two real milliseconds
    EXPECT_GE(clock.NowMs() - before, 2000);
}

// A test steps the wall either way; elapsed time, and so every wait, goes on
// from where it was.
TEST(ClockTest, AWallStepMovesTheTimeOfDayAloneBothWays)
{
    ManualClock manual(1'000'000);
    ScaledClock scaled(1.0, 1'000'000);
    for (SteppableClock* clock : std::initializer_list<SteppableClock*>{&manual, &scaled}) {
        const int64_t steady = clock->SteadyMs();
        EXPECT_GE(clock->NowMs() - steady, 0);
        // The scaled clock may move between the two readings, hence a second of slack.
        EXPECT_LE(clock->NowMs() - steady, 1'000);
        clock->StepWall(-3'600'000);
        EXPECT_LE(clock->NowMs() - clock->SteadyMs(), -3'599'000 + 1'000);
        // The steps add up: -3'600'000 + 7'200'000 leaves the wall one hour ahead, the same hour
        // the last check adds.
        clock->StepWall(7'200'000);
        EXPECT_GE(clock->NowMs() - clock->SteadyMs(), 3'600'000);
        EXPECT_GE(clock->SteadyMs(), steady);
        EXPECT_LT(clock->SteadyMs() - steady, 1'000'000) << "the steps left the monotonic reading alone";
    }
    manual.Advance(500);
    EXPECT_EQ(manual.SteadyMs(), 1'000'500);
    EXPECT_EQ(manual.NowMs(), 1'000'500 + 3'600'000);
}

#include "base/Clock.h"

#include <gtest/gtest.h>

TEST(ClockTest, ManualClockMovesOnlyWhenSleptOrAdvanced)
{
    ManualClock clock(10'000);
    EXPECT_EQ(clock.NowSeconds(), 10);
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

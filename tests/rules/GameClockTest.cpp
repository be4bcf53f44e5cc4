#include "session/GameClock.h"

#include <gtest/gtest.h>

TEST(GameClock, CountsSecondsSinceStartTimes999AndNeverTurnsNegative)
{
    const int64_t start = 1'300'000'000;
    EXPECT_EQ(GameClock::ValueAt(start, start), 0);
    EXPECT_EQ(GameClock::ValueAt(start + 7, start), 7 * 999);
    // Past the point where the plain 32-bit product would overflow (about
    // 24.8 days) the clock has started over instead of going negative.
    const int64_t fortyDays = 40LL * 24 * 3600;
    const int32_t later = GameClock::ValueAt(start + fortyDays, start);
    EXPECT_GE(later, 0);
    EXPECT_EQ(later, (fortyDays % GameClock::kWrapSeconds) * 999);
    for (int64_t elapsed = GameClock::kWrapSeconds - 2; elapsed <= GameClock::kWrapSeconds + 2; ++elapsed)
        EXPECT_GE(GameClock::ValueAt(start + elapsed, start), 0);
    // Room is left for the purchase times that welcoming adds on top.
    EXPECT_LT(int64_t{GameClock::ValueAt(start + GameClock::kWrapSeconds - 1, start)} + 3'600'000, INT32_MAX);

    ManualClock clock(start * 1000);
    GameClock game(clock, start);
    clock.Advance(2500);
    EXPECT_EQ(game.Now(), 2 * 999);
    // The server sees elapsed time: a wall set a day back or forward leaves
    // the clock where it was, and it goes on from there.
    for (const int64_t step : {-86'400'000LL, 86'400'000LL}) {
        clock.StepWall(step);
        EXPECT_EQ(game.Now(), 2 * 999);
    }
    clock.Advance(1000);
    EXPECT_EQ(game.Now(), 3 * 999);
}

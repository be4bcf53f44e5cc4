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
}

#include "base/Clock.h"
#include "base/FreedMemory.h"

#include <gtest/gtest.h>

// Every account asks after every round; the process trims once an interval,
// whichever account asks first, and a clock that reads behind the last trim
// (another clock) does not hold trims back for good.
TEST(FreedMemoryTest, TrimsAtMostOnceAnIntervalOfTheProcess)
{
    ManualClock clock(4'000'000'000'000);
    EXPECT_TRUE(TrimFreedMemory(clock));
    EXPECT_FALSE(TrimFreedMemory(clock));
    clock.Advance(kFreedMemoryTrimMs - 1);
    EXPECT_FALSE(TrimFreedMemory(clock));
    clock.Advance(1);
    EXPECT_TRUE(TrimFreedMemory(clock));
    EXPECT_FALSE(TrimFreedMemory(clock));

    ManualClock other(1'000);
    EXPECT_TRUE(TrimFreedMemory(other));
    EXPECT_FALSE(TrimFreedMemory(other));
}

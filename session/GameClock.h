#pragma once
#include "base/Clock.h"

#include <cstdint>

// The time value that game requests carry: the seconds since the program
// started, times 999 (not 1000: the server expects that factor).
//
// The protocol's time fields are signed 32-bit, which the plain product
// leaves after about 24.8 days of uptime. Rather than turn negative, the
// clock starts over from 0 every kWrapSeconds; the period leaves head room
// below the 32-bit limit for the purchase times that welcoming adds on top.
class GameClock {
public:
    static constexpr int64_t kFactor = 999;
    static constexpr int64_t kWrapSeconds = 2'000'000;

    // startSeconds: the program's start on the wall. The seconds since then
    // are counted on the monotonic reading, so that a wall step does not
    // move the clock that the server sees.
    GameClock(const IClock& clock, int64_t startSeconds)
        : clock_(&clock), steadyStartMs_(clock.SteadyMs() - (clock.NowMs() - startSeconds * 1000))
    {
    }

    int32_t Now() const { return ValueAt((clock_->SteadyMs() - steadyStartMs_) / 1000, 0); }
    const IClock& Clock() const { return *clock_; }

    static int32_t ValueAt(int64_t nowSeconds, int64_t startSeconds);

private:
    const IClock* clock_;
    // The start, moved onto the monotonic reading.
    int64_t steadyStartMs_;
};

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

    GameClock(const IClock& clock, int64_t startSeconds) : clock_(&clock), startSeconds_(startSeconds) {}

    int32_t Now() const { return ValueAt(clock_->NowSeconds(), startSeconds_); }
    const IClock& Clock() const { return *clock_; }

    static int32_t ValueAt(int64_t nowSeconds, int64_t startSeconds);

private:
    const IClock* clock_;
    int64_t startSeconds_;
};

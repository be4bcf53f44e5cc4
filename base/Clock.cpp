/*
 * Turns clock deadlines into real waits, or into jumps of a manual clock. The system and scaled
 * clocks share one loop, which converts the clock time left into real time and waits through the
 * waiter in slices, so a wake-up ends the wait early. The manual clock polls the waiter until
 * nothing is running, then moves its own time to the deadline.
 */
#include "base/Clock.h"

#include <algorithm>
#include <thread>

namespace {

// A real-time clock's wait: `factor` clock milliseconds pass per real one.
// Each real wait is bounded, so that a clock that was set meanwhile is
// read again soon.
void WaitScaled(const IClock& clock, int64_t deadlineMs, ClockWaiter& waiter, double factor)
{
    constexpr double kLongestRealMs = 1000;
    while (!waiter.Woken()) {
        const int64_t left = deadlineMs == IClock::kNever ? IClock::kNever : deadlineMs - clock.SteadyMs();
        if (left <= 0)
            return;
        // At factor 60, 30000 ms left need 500 real ms; at factor 1 they are waited in slices of
        // at most 1000 ms. With kNever the time left never shrinks, so only Woken ends the loop.
        const double realMs = std::min(kLongestRealMs, static_cast<double>(left) / factor);
        waiter.WaitReal(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double, std::milli>(realMs)));
    }
}

} // namespace

int64_t SystemClock::NowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::SteadyMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMs(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::WaitUntil(int64_t deadlineMs, ClockWaiter& waiter)
{
    WaitScaled(*this, deadlineMs, waiter, 1.0);
}

SystemClock& SystemClock::Instance()
{
    static SystemClock clock;
    return clock;
}

ScaledClock::ScaledClock(double factor, int64_t startMs)
    : factor_(factor > 0 ? factor : 1.0),
      startMs_(startMs != 0 ? startMs : SystemClock::Instance().NowMs()),
      origin_(std::chrono::steady_clock::now())
{
}

int64_t ScaledClock::SteadyMs() const
{
    using namespace std::chrono;
    const double realMs = duration<double, std::milli>(steady_clock::now() - origin_).count();
    // At factor 60, two real seconds after construction read as startMs_ + 120000.
    return startMs_ + static_cast<int64_t>(realMs * factor_);
}

void ScaledClock::SleepMs(int64_t ms)
{
    if (ms <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / factor_));
}

void ScaledClock::WaitUntil(int64_t deadlineMs, ClockWaiter& waiter)
{
    WaitScaled(*this, deadlineMs, waiter, factor_);
}

void ManualClock::WaitUntil(int64_t deadlineMs, ClockWaiter& waiter)
{
    while (!waiter.Woken()) {
        if (deadlineMs != kNever && waiter.Idle()) {
            // A deadline already past must not set the time back.
            if (SteadyMs() < deadlineMs)
                now_.store(deadlineMs);
            return;
        }
        waiter.WaitReal(std::chrono::milliseconds(1));
    }
}

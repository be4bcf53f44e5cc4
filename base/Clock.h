#pragma once
// The one clock that everything waiting or comparing times reads: engine
// ticks, heartbeat, time-outs, timed events, the game clock and the world.
// Production passes SystemClock; tests pass ManualClock or ScaledClock so
// that minutes of game time pass in milliseconds.
//
// It has two readings. The wall reading is the time of day: someone may set
// it, or it may step, either way and by hours. Elapsed time (intervals,
// time-outs, due times) is measured on the monotonic reading only, so that
// a wall step neither freezes a timer nor fires all of them at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

// What a wait for a clock deadline can be cut short by: new work due
// earlier. A test clock that jumps ahead instead of waiting also asks
// whether anything still runs that could ask for such work.
class ClockWaiter {
public:
    virtual ~ClockWaiter() = default;
    // True once the wait must end before its deadline.
    virtual bool Woken() = 0;
    // Waits real time, at most `real`, for a wake-up.
    virtual void WaitReal(std::chrono::nanoseconds real) = 0;
    // True when nothing runs that could still bring an earlier deadline.
    virtual bool Idle() = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    // Wall time in milliseconds since 1970: for the time of day only.
    virtual int64_t NowMs() const = 0;
    // Monotonic milliseconds from an origin of the clock's own: never goes
    // back, never jumps with the wall.
    virtual int64_t SteadyMs() const = 0;
    // Lets this much clock time pass for the calling thread.
    virtual void SleepMs(int64_t ms) = 0;
    // Returns once the monotonic reading is deadlineMs or later, or once the
    // waiter is woken. kNever waits for a wake-up only.
    virtual void WaitUntil(int64_t deadlineMs, ClockWaiter& waiter) = 0;

    int64_t NowSeconds() const { return NowMs() / 1000; }
    int64_t SteadySeconds() const { return SteadyMs() / 1000; }

    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
};

class SystemClock final : public IClock {
public:
    int64_t NowMs() const override;
    int64_t SteadyMs() const override;
    void SleepMs(int64_t ms) override;
    void WaitUntil(int64_t deadlineMs, ClockWaiter& waiter) override;
    // The process-wide real clock.
    static SystemClock& Instance();
};

// A clock whose wall a test can step, either way, while its monotonic time
// goes on undisturbed. Both readings start equal.
class SteppableClock : public IClock {
public:
    int64_t NowMs() const final { return SteadyMs() + wall_step_.load(); }
    // Sets the wall forward (ms > 0) or back (ms < 0), as a person or a
    // time service might.
    void StepWall(int64_t ms) { wall_step_.fetch_add(ms); }

private:
    std::atomic<int64_t> wall_step_{0};
};

// Time that moves only when told to. A sleep advances the clock by its own
// length, so a single-threaded test walks through hours instantly; a wait
// for a deadline jumps there once nothing runs any more.
class ManualClock final : public SteppableClock {
public:
    explicit ManualClock(int64_t startMs = 1'300'000'000'000) : now_(startMs) {}
    int64_t SteadyMs() const override { return now_.load(); }
    void SleepMs(int64_t ms) override { Advance(ms); }
    void WaitUntil(int64_t deadlineMs, ClockWaiter& waiter) override;
    // Time passes: both readings move on.
    void Advance(int64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<int64_t> now_;
};

// Real time sped up by a factor: every thread sees the same accelerated
// time, so an engine and the world can run many times faster than real
// time side by side.
class ScaledClock final : public SteppableClock {
public:
    explicit ScaledClock(double factor, int64_t startMs = 0);
    int64_t SteadyMs() const override;
    void SleepMs(int64_t ms) override;
    void WaitUntil(int64_t deadlineMs, ClockWaiter& waiter) override;
    double Factor() const { return factor_; }

private:
    double factor_;
    int64_t startMs_;
    std::chrono::steady_clock::time_point origin_;
};

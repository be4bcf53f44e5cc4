#pragma once
// The one clock that everything waiting or comparing times reads: engine
// ticks, heartbeat, time-outs, timed events, the game clock and the world.
// Production passes SystemClock; tests pass ManualClock or ScaledClock so
// that minutes of game time pass in milliseconds.

#include <atomic>
#include <chrono>
#include <cstdint>

class IClock {
public:
    virtual ~IClock() = default;
    // Wall time in milliseconds since 1970.
    virtual int64_t NowMs() const = 0;
    // Lets this much clock time pass for the calling thread.
    virtual void SleepMs(int64_t ms) = 0;

    int64_t NowSeconds() const { return NowMs() / 1000; }
};

class SystemClock final : public IClock {
public:
    int64_t NowMs() const override;
    void SleepMs(int64_t ms) override;
    // The process-wide real clock.
    static SystemClock& Instance();
};

// Time that moves only when told to. A sleep advances the clock by its own
// length, so a single-threaded test walks through hours instantly.
class ManualClock final : public IClock {
public:
    explicit ManualClock(int64_t startMs = 1'300'000'000'000) : now_(startMs) {}
    int64_t NowMs() const override { return now_.load(); }
    void SleepMs(int64_t ms) override { Advance(ms); }
    void Advance(int64_t ms) { now_.fetch_add(ms); }
    void Set(int64_t ms) { now_.store(ms); }

private:
    std::atomic<int64_t> now_;
};

// Real time sped up by a factor: every thread sees the same accelerated
// time, so an engine and the world can run many times faster than real
// time side by side.
class ScaledClock final : public IClock {
public:
    explicit ScaledClock(double factor, int64_t startMs = 0);
    int64_t NowMs() const override;
    void SleepMs(int64_t ms) override;
    double Factor() const { return factor_; }

private:
    double factor_;
    int64_t startMs_;
    std::chrono::steady_clock::time_point origin_;
};

/*
 * Keeps one flag under a mutex: Begin claims it, End clears it and wakes the waiters, and
 * WaitPumping looks at it between pump calls.
 */
#include "logic/ScanActivity.h"

#include <chrono>

bool ScanActivity::Begin()
{
    std::lock_guard lock(mutex_);
    if (active_)
        return false;
    active_ = true;
    return true;
}

void ScanActivity::End()
{
    std::lock_guard lock(mutex_);
    active_ = false;
    ended_.notify_all();
}

bool ScanActivity::Active() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

bool ScanActivity::WaitPumping(const EventPump& pump, int maxRounds) const
{
    for (int round = 0; maxRounds <= 0 || round < maxRounds; ++round) {
        {
            std::unique_lock lock(mutex_);
            if (ended_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !active_; }))
                return true;
        }
        // The lock is released by now, so the pump may itself reach Begin, End or Active.
        if (pump)
            pump();
    }
    return !Active();
}

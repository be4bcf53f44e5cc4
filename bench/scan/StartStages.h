#pragma once
// The mean and the longest time of each stage of the session starts in a
// run, to find where sessions wait before their first round step.

#include "logic/SessionStartWatch.h"

#include <array>
#include <iosfwd>
#include <mutex>

class StartStages final : public ISessionStartWatch {
public:
    void OnSessionStarted(const SessionStartTimes& times) override;
    // One line: the count of sessions, then each stage's mean and longest.
    void Print(std::ostream& out, int accounts) const;

private:
    static constexpr int kStages = 6;
    mutable std::mutex mutex_;
    long sessions_ = 0;
    std::array<double, kStages> sums_{};
    std::array<int64_t, kStages> longest_{};
};

#include "StartStages.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

constexpr const char* kNames[] = {"key-turn", "key-queue", "keys", "connect-turn", "connect", "to-first-step"};

} // namespace

void StartStages::OnSessionStarted(const SessionStartTimes& t)
{
    const std::array<int64_t, kStages> stages{t.key_turn,     t.key_queue, t.keys,
                                              t.connect_turn, t.connect,   t.first_step};
    std::lock_guard lock(mutex_);
    ++sessions_;
    for (int i = 0; i < kStages; ++i) {
        sums_[i] += static_cast<double>(stages[i]);
        longest_[i] = std::max(longest_[i], stages[i]);
    }
}

void StartStages::Print(std::ostream& out, int accounts) const
{
    std::lock_guard lock(mutex_);
    char line[128];
    std::snprintf(line, sizeof line, "session starts of %d accounts: %ld; ms mean/longest:", accounts, sessions_);
    out << line;
    for (int i = 0; i < kStages; ++i) {
        // With no sessions yet the mean prints 0 instead of dividing by zero.
        std::snprintf(line, sizeof line, "  %s %.0f/%ld", kNames[i],
                      sessions_ > 0 ? sums_[i] / static_cast<double>(sessions_) : 0.0, static_cast<long>(longest_[i]));
        out << line;
    }
    out << "\n";
}

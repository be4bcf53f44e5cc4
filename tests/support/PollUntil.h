#pragma once
// Polls a condition that another thread makes true, with a bound so that a
// fault fails the test instead of hanging it.

#include <chrono>
#include <functional>
#include <thread>

// True as soon as the condition holds; false when `limit` (real time) passed first.
inline bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                      std::chrono::milliseconds every = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

// Lets the waiting side keep its event loop going: called between short
// waits, it serves whatever synchronous calls the awaited scan makes.
using EventPump = std::function<void()>;

// Whether an account's scan is under way, from its start until its last
// step has run; the window side waits for its end without blocking its
// event loop.
class ScanActivity {
public:
    // False while an earlier scan is still under way.
    bool Begin();
    void End();
    bool Active() const;
    // Waits for the end, calling pump after every 1 ms wait, for at most
    // maxRounds rounds (0: until it ends). True when it ended.
    bool WaitPumping(const EventPump& pump, int maxRounds) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    bool active_ = false;
};

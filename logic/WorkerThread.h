#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Lets the waiting side keep its event loop going: called between short
// waits, it serves whatever synchronous calls the awaited thread makes.
using EventPump = std::function<void()>;

// One worker thread of an account: its scan, or the keep-alive beside it.
// The owner must have asked the body to end and waited for it (WaitPumping
// with no round limit) before the handle goes; the destructor then only joins.
class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread();

    // Starts body on a new thread; false while an earlier body still runs.
    bool Start(std::function<void()> body);
    bool Running() const;
    // Waits for the body to end, calling pump after every 1 ms wait, for at
    // most maxRounds rounds (0: until it ends). True when it ended.
    bool WaitPumping(const EventPump& pump, int maxRounds);

private:
    void JoinEnded();

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool running_ = false;
};

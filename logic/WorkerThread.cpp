/*
 * Runs one body at a time on a thread that can be started again after it ends. Start, the thread
 * itself and WaitPumping agree through running_, which is read and written under the mutex.
 */
#include "logic/WorkerThread.h"

#include <chrono>

WorkerThread::~WorkerThread()
{
    if (thread_.joinable())
        thread_.join();
}

bool WorkerThread::Start(std::function<void()> body)
{
    {
        std::lock_guard lock(mutex_);
        // Test and set happen under one lock, so of two callers at once only one goes on to
        // launch.
        if (running_)
            return false;
        running_ = true;
    }
    JoinEnded();
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        std::lock_guard lock(mutex_);
        running_ = false;
        ended_.notify_all();
    });
    return true;
}

bool WorkerThread::Running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

bool WorkerThread::WaitPumping(const EventPump& pump, int maxRounds)
{
    for (int round = 0; maxRounds <= 0 || round < maxRounds; ++round) {
        {
            std::unique_lock lock(mutex_);
            if (ended_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !running_; }))
                break;
        }
        if (pump)
            pump();
    }
    // Reached by the break and by a spent limit alike; joining a body still at work would block
    // past the limit.
    if (Running())
        return false;
    JoinEnded();
    return true;
}

void WorkerThread::JoinEnded()
{
    // Only ever called once the body has returned, so the join is short.
    if (thread_.joinable())
        thread_.join();
}

/*
 * Runs one body at a time on its own thread, with running_ telling under the mutex whether it is
 * still going. Start sets the flag before the launch, the new thread clears it after the body, and
 * WaitPumping joins once it is clear.
 */
#include "logic/ScanThread.h"

#include <chrono>

ScanThread::~ScanThread()
{
    if (thread_.joinable())
        thread_.join();
}

bool ScanThread::Start(std::function<void()> body)
{
    {
        std::lock_guard lock(mutex_);
        if (running_)
            return false;
        running_ = true;
    }
    // An ended thread stays joinable until joined, and assigning over a joinable std::thread
    // terminates the program.
    JoinEnded();
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        std::lock_guard lock(mutex_);
        running_ = false;
        ended_.notify_all();
    });
    return true;
}

bool ScanThread::Running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

bool ScanThread::WaitPumping(const EventPump& pump, int maxRounds)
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
    if (Running())
        return false;
    JoinEnded();
    return true;
}

void ScanThread::JoinEnded()
{
    // Only ever called once the body has returned, so the join is short.
    if (thread_.joinable())
        thread_.join();
}

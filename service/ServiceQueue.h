#pragma once
// Work handed to the service's own thread, which owns the accounts: the
// control API's threads post a task and wait for it to have run. The
// service thread sleeps in poll(2) on Fd() and runs the tasks when woken,
// so an idle service costs no wake-ups.

#include "base/UniqueFd.h"

#include <deque>
#include <functional>
#include <future>
#include <mutex>

class ServiceQueue {
public:
    ServiceQueue();

    // Readable when tasks wait or Wake was called.
    int Fd() const { return event_.Get(); }
    // Any thread: runs task on the service thread and returns once it ran;
    // false (task not run) once the queue is closed.
    bool Run(std::function<void()> task);
    // Any thread: the service thread wakes up without a task (a status that
    // changed).
    void Wake();
    // Service thread: runs what waits.
    void Drain();
    // Service thread, at the end: what waits still runs, what comes later is refused.
    void Close();

private:
    struct Pending {
        std::function<void()> task;
        std::promise<void> done;
    };

    UniqueFd event_;
    std::mutex lock_;
    std::deque<Pending> pending_;
    bool closed_ = false;
};

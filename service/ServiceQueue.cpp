/*
 * Passes tasks to the service thread through a locked deque and an eventfd: Run queues a task,
 * wakes the poll and blocks on a future that Drain fulfils once the task has run. The service
 * thread must not call Run itself, since it would wait for its own Drain.
 */
#include "service/ServiceQueue.h"

#include <cstdint>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

ServiceQueue::ServiceQueue() : event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!event_.Valid())
        throw std::runtime_error("eventfd failed");
}

bool ServiceQueue::Run(std::function<void()> task)
{
    std::future<void> done;
    {
        std::lock_guard guard(lock_);
        if (closed_)
            return false;
        Pending& pending = pending_.emplace_back();
        pending.task = std::move(task);
        done = pending.done.get_future();
    }
    Wake();
    done.wait();
    return true;
}

void ServiceQueue::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event_.Get(), &one, sizeof one);
}

void ServiceQueue::Drain()
{
    uint64_t count = 0;
    // One read resets the counter, however many wake-ups came. It precedes the emptying, so a task
    // queued later makes the descriptor readable again.
    [[maybe_unused]] const ssize_t read = ::read(event_.Get(), &count, sizeof count);
    for (;;) {
        Pending pending;
        {
            std::lock_guard guard(lock_);
            if (pending_.empty())
                return;
            pending = std::move(pending_.front());
            pending_.pop_front();
        }
        // Runs without the lock, so other threads can queue meanwhile.
        pending.task();
        pending.done.set_value();
    }
}

void ServiceQueue::Close()
{
    {
        std::lock_guard guard(lock_);
        // Set under the lock Run takes, so a task is either queued before this and run by the
        // Drain below, or refused.
        closed_ = true;
    }
    Drain();
}

#pragma once
// A worker thread owned by a handle: the work gets a flag that asks it to
// stop, and the handle's destructor raises the flag and waits, so the work
// never outlives whoever started it.

#include <atomic>
#include <functional>
#include <thread>

class CancellableThread {
public:
    CancellableThread() = default;
    ~CancellableThread() { Stop(); }
    CancellableThread(const CancellableThread&) = delete;
    CancellableThread& operator=(const CancellableThread&) = delete;

    using Work = std::function<void(const std::atomic<bool>& cancel)>;
    // Runs work on a new thread, after stopping one still running.
    void Start(Work work);
    // Asks the work to stop; returns at once.
    void RequestStop() { cancel_ = true; }
    // Whether the work has returned (true when none was started).
    bool Finished() const { return finished_.load(); }
    // Asks the work to stop and waits for it.
    void Stop();

private:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{true};
    std::thread thread_;
};

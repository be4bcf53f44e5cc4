#pragma once
// A worker thread owned by a handle: a std::jthread whose stop request the
// work sees as the flag that the HTTP clients poll, so the work never
// outlives whoever started it (the handle's destructor asks it to stop and
// waits).

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

class CancellableThread {
public:
    using Work = std::function<void(const std::atomic<bool>& cancel)>;

    // Runs work on a new thread, after stopping one still running.
    void Start(Work work)
    {
        Stop();
        finished_ = false;
        thread_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
            std::atomic<bool> cancel{false};
            const std::stop_callback raise(stop, [&cancel] { cancel = true; });
            work(cancel);
            finished_ = true;
        });
    }
    // Asks the work to stop; returns at once.
    void RequestStop() { thread_.request_stop(); }
    // Whether the work has returned (true when none was started).
    bool Finished() const { return finished_.load(); }
    // Asks the work to stop and waits for it.
    void Stop()
    {
        thread_.request_stop();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> finished_{true};
    // Last: stops and joins before the flag goes.
    std::jthread thread_;
};

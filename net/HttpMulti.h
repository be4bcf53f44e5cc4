#pragma once
// Many web requests in flight on one thread: libcurl's multi interface,
// driven by curl_multi_poll and woken by curl_multi_wakeup when a request
// is added, so that a slow peer holds no thread per request. Each request
// ends by calling its done, on the driver's thread, exactly once: with the
// answer, the transport failure or the time-out of its limits.

#include "net/HttpTransfer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class HttpMulti {
public:
    using Done = std::function<void(const HttpOutcome&)>;

    HttpMulti();
    // Requests still running end with CURLE_ABORTED_BY_CALLBACK.
    ~HttpMulti();
    HttpMulti(const HttpMulti&) = delete;
    HttpMulti& operator=(const HttpMulti&) = delete;

    // The process's driver, started on first use and never stopped: a
    // request may still be ending while the program exits.
    static HttpMulti& Shared();

    // Any thread. body must stay until done has been called; done must be
    // short (it holds back every other request) and may start another.
    void Start(const HttpRequest& request, HttpBody& body, Done done);
    // Requests started and not yet done.
    size_t InFlight() const { return in_flight_.load(); }

private:
    struct Transfer;

    void Run();
    void AddStarted();
    void EndFinished();
    void End(CURL* handle, CURLcode error);

    CURLM* multi_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> started_; // under mutex_
    // The driver thread's alone.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;
    std::atomic<size_t> in_flight_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_; // last: runs on everything above
};

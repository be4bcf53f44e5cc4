#include "net/HttpMulti.h"

namespace {

// The poll's longest sleep: libcurl's own time-outs are checked at least
// this often even when no socket stirs.
constexpr int kPollMs = 1000;

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

} // namespace

struct HttpMulti::Transfer {
    EasyHandle handle;
    PreparedHttp prepared;
    Done done;
};

HttpMulti::HttpMulti()
{
    EnsureCurlStarted();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
}

HttpMulti::~HttpMulti()
{
    stopping_ = true;
    curl_multi_wakeup(multi_);
    thread_.join();
    AddStarted();
    while (!running_.empty())
        End(running_.begin()->first, CURLE_ABORTED_BY_CALLBACK);
    curl_multi_cleanup(multi_);
}

HttpMulti& HttpMulti::Shared()
{
    static HttpMulti* const driver = new HttpMulti;
    return *driver;
}

void HttpMulti::Start(const HttpRequest& request, HttpBody& body, Done done)
{
    EasyHandle handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) {
        done(HttpOutcome{CURLE_FAILED_INIT, 0});
        return;
    }
    CURL* easy = handle.get();
    // Every request on a connection of its own, as a request performed on
    // its own handle has: a kept connection is where a peer's small writes
    // wait out the delayed acknowledgement (tens of milliseconds).
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    auto transfer = std::unique_ptr<Transfer>(new Transfer{std::move(handle), PreparedHttp(easy, request, body),
                                                           std::move(done)});
    in_flight_.fetch_add(1);
    {
        std::lock_guard lock(mutex_);
        started_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

void HttpMulti::Run()
{
    while (!stopping_.load()) {
        AddStarted();
        int running = 0;
        curl_multi_perform(multi_, &running);
        EndFinished();
        curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
    }
}

void HttpMulti::AddStarted()
{
    std::vector<std::unique_ptr<Transfer>> started;
    {
        std::lock_guard lock(mutex_);
        started.swap(started_);
    }
    for (auto& transfer : started) {
        CURL* easy = transfer->handle.get();
        running_.emplace(easy, std::move(transfer));
        if (const CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK)
            End(easy, CURLE_FAILED_INIT);
    }
}

void HttpMulti::EndFinished()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE)
            End(message->easy_handle, message->data.result);
    }
}

void HttpMulti::End(CURL* handle, CURLcode error)
{
    const auto found = running_.find(handle);
    if (found == running_.end())
        return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    running_.erase(found);
    curl_multi_remove_handle(multi_, handle);
    const HttpOutcome outcome = transfer->prepared.Finish(error);
    in_flight_.fetch_sub(1);
    transfer->done(outcome);
}

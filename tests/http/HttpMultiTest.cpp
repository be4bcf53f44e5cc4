// The driver of many requests at once: they are all in flight together on
// its one thread, and each ends in its done with the answer, the failure or
// the time-out that a single request would have met.

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HostilePeer.h"
#include "net/CCookieHttpClient.h"
#include "net/HttpMulti.h"

namespace {

// Each request is held until `together` of them have arrived: only a
// client that has them all out at once gets "together" for every one.
class GatheringServer {
public:
    explicit GatheringServer(int together) : together_(together)
    {
        server_.new_task_queue = [together] { return new httplib::ThreadPool(together + 4); };
        server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            arrivals_.notify_all();
            const bool met = arrivals_.wait_for(lock, std::chrono::seconds(20), [this] { return arrived_ >= together_; });
            res.set_content(met ? "together" : "alone", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~GatheringServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    const int together_;
    httplib::Server server_;
    std::mutex mutex_;
    std::condition_variable arrivals_;
    int arrived_ = 0;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port that nothing listens on.
std::string ClosedHost()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    close(fd);
    return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

// One request on the driver; the client's result, once done was called.
int GetOnDriver(HttpMulti& driver, CCookieHttpClient& client)
{
    std::promise<int> result;
    client.GetThen("/", driver, [&result](int r) { result.set_value(r); });
    return result.get_future().get();
}

TEST(HttpMultiTest, ManyRequestsAreInFlightAtOnceOnOneThread)
{
    constexpr int kTogether = 48;
    GatheringServer server(kTogether);
    HttpMulti driver;
    std::vector<CCookieHttpClient> clients(kTogether);
    std::vector<std::promise<int>> results(kTogether);
    for (int i = 0; i < kTogether; ++i) {
        clients[i].SetHost(server.Host());
        clients[i].GetThen("/", driver, [&results, i](int r) { results[i].set_value(r); });
    }
    for (int i = 0; i < kTogether; ++i) {
        EXPECT_EQ(results[i].get_future().get(), 0) << i;
        EXPECT_EQ(clients[i].Body().View(), "together") << i;
    }
    EXPECT_EQ(driver.InFlight(), 0u);
}

TEST(HttpMultiTest, FailuresAndTimeOutsEndInTheirOwnResults)
{
    HttpMulti driver;
    HostilePeer trickle(HostilePeer::Mode::Trickle);
    HostilePeer endless(HostilePeer::Mode::Endless);
    HttpLimits quick = http_limits::kSmallAnswer;
    quick.totalSeconds = 2;
    struct Case {
        const char* what;
        std::string host;
        CURLcode error;
    };
    const Case cases[] = {
        {"nobody listens", ClosedHost(), CURLE_COULDNT_CONNECT},
        {"a body that trickles for ever", trickle.Host(), CURLE_OPERATION_TIMEDOUT},
        {"an endless body", endless.Host(), CURLE_WRITE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCookieHttpClient client;
        client.SetHost(c.host);
        client.SetLimits(quick);
        EXPECT_EQ(GetOnDriver(driver, client), static_cast<int>(c.error));
    }
}

TEST(HttpMultiTest, ARequestStillRunningWhenTheDriverGoesIsToldItWasAborted)
{
    HostilePeer trickle(HostilePeer::Mode::Trickle);
    CCookieHttpClient client;
    client.SetHost(trickle.Host());
    std::promise<int> result;
    {
        HttpMulti driver;
        client.GetThen("/", driver, [&result](int r) { result.set_value(r); });
    }
    EXPECT_EQ(result.get_future().get(), static_cast<int>(CURLE_ABORTED_BY_CALLBACK));
}

} // namespace

// The two HTTP clients against a real web server (nginx on loopback).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HostilePeer.h"
#include "NginxServer.h"
#include "net/CCookieHttpClient.h"
#include "net/CHttpClient.h"
#include "net/CookieStore.h"

namespace {

// /set and /unset build their cookie from the query: /set?n=sid&v=abc123 answers with sid=abc123.
// /cookies and /headers echo what the client sent, so a test reads the request back from the body.
constexpr char kServer[] = R"(
    location = /redirect { return 302 /final; }
    location = /final { return 200 "final page"; }
    location = /missing { return 404; }
    location = /text { gzip on; gzip_types text/plain; gzip_min_length 1; alias @DIR@/text.txt; }
    location = /big { alias @DIR@/big.bin; }
    location = /set { add_header Set-Cookie "$arg_n=$arg_v; Path=/"; return 200 "set"; }
    location = /unset { add_header Set-Cookie "$arg_n=; Path=/; Max-Age=0"; return 200 "unset"; }
    location = /cookies { return 200 "$http_cookie"; }
    location = /headers {
        return 200 "$request_method|$http_user_agent|$http_accept|$http_accept_language|$http_accept_encoding|$http_content_type|$http_x_flash_version";
    }
)";

// An empty label makes the resolver refuse the name before it sends any
// query, so this stays a failed look-up without leaving the machine.
constexpr char kUnknownHost[] = "no-such-host..invalid";

// The suite shares one server, started before the first test and deleted after the last. The
// cookie store is shared by the whole process as well, so SetUp empties it; otherwise a cookie
// from one test would show up in the next.
class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new NginxServer(kServer); }
    static void TearDownTestSuite() { delete server_; }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported here and not as a row of failed requests.
        ASSERT_TRUE(server_->Running());
        CookieStore::Instance().Clear();
    }

    static std::string Url(const std::string& path) { return "http://" + server_->Host() + path; }

    static NginxServer* server_;
};

NginxServer* HttpClientTest::server_ = nullptr;

// The two overloads hide that the clients name this step differently, which lets Fetch be one
// template for both.
void Prepare(CHttpClient& client, const std::string& host)
{
    client.Open(host);
}

void Prepare(CCookieHttpClient& client, const std::string& host)
{
    client.SetHost(host);
}

// One request from a fresh client: the body it holds afterwards.
template <class Client>
std::string Fetch(const std::string& host, const std::string& object, int* result = nullptr)
{
    // The client lives for this call only, so whatever one Fetch passes on to the next must have
    // gone through shared state. The body is copied into a string before the client is destroyed.
    Client client;
    Prepare(client, host);
    const int r = client.Get(object);
    if (result)
        *result = r;
    return std::string(client.Body().View());
}

TEST_F(HttpClientTest, RedirectIsFollowedToTheFinalPage)
{
    // Starts at -1 so that the 0 expected below can only come from the request.
    int result = -1;
    EXPECT_EQ(Fetch<CHttpClient>(server_->Host(), "/redirect", &result), "final page");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Fetch<CCookieHttpClient>(server_->Host(), "/redirect", &result), "final page");
    EXPECT_EQ(result, 0);
}

TEST_F(HttpClientTest, NotFoundGivesTheStatusAndKeepsTheBody)
{
    // Each client is used twice, because the point is what a failed request does to a body already
    // held: the 404 must leave "final page" in place. The status comes back negative from
    // CHttpClient and positive from CCookieHttpClient.
    CHttpClient http;
    http.Open(server_->Host());
    ASSERT_EQ(http.Get("/final"), 0);
    EXPECT_EQ(http.Get("/missing"), -404);
    EXPECT_EQ(http.Body().View(), "final page");

    CCookieHttpClient cookie;
    cookie.SetHost(server_->Host());
    ASSERT_EQ(cookie.Get("/final"), 0);
    EXPECT_EQ(cookie.Get("/missing"), 404);
    EXPECT_EQ(cookie.Body().View(), "final page");
}

TEST_F(HttpClientTest, UnknownHostFailsWithTheSignOfEachClient)
{
    int result = 0;
    Fetch<CHttpClient>(kUnknownHost, "/final", &result);
    EXPECT_LT(result, 0);
    Fetch<CCookieHttpClient>(kUnknownHost, "/final", &result);
    EXPECT_GT(result, 0);
}

TEST_F(HttpClientTest, LargeBodyArrivesWholeAndGrowsTheBufferInSteps)
{
    std::string big(250000, '\0');
    // The values run through a cycle of 251 bytes, which does not line up with power-of-two block
    // sizes, so a block that is lost, doubled or swapped changes the content and not just the
    // length.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    server_->WriteFile("big.bin", big);

    CHttpClient http;
    http.Open(server_->Host());
    http.SetLimits(http_limits::kImage);
    ASSERT_EQ(http.Get("/big"), 0);
    // 307200 is 300 KiB: room for the 250000 bytes with some left over, so the buffer is not cut
    // to the exact size of the body.
    EXPECT_EQ(http.Body().Capacity(), 307200u);
    // A plain truth check, since EXPECT_EQ would print both large bodies on a mismatch.
    EXPECT_TRUE(http.Body().View() == big);

    CCookieHttpClient cookie;
    cookie.SetHost(server_->Host());
    cookie.SetLimits(http_limits::kGamePage);
    ASSERT_EQ(cookie.Get("/big"), 0);
    EXPECT_EQ(cookie.Body().Capacity(), 307200u);
    EXPECT_TRUE(cookie.Body().View() == big);
}

TEST_F(HttpClientTest, GzipAnswerArrivesDecoded)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\n";
    server_->WriteFile("text.txt", text);
    EXPECT_EQ(Fetch<CCookieHttpClient>(server_->Host(), "/text"), text);
    EXPECT_EQ(Fetch<CHttpClient>(server_->Host(), "/text"), text);
    // The access log ends each entry with the Content-Encoding that was sent. An uncompressed
    // answer would give the same text to the client, so only the log shows that there was
    // something to decode.
    EXPECT_NE(server_->ReadFile("access.log").find("/text 200 gzip"), std::string::npos)
        << "the server did not compress, so decoding was not shown";
}

TEST_F(HttpClientTest, EachClientSendsItsOwnHeaders)
{
    const std::string agent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
    const std::string accept =
        "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
    // /headers joins seven values with bars, and an absent header leaves its place empty. The two
    // bars at the end therefore say that this GET carried neither a content type nor a flash
    // version; the POST below fills both.
    EXPECT_EQ(Fetch<CHttpClient>(server_->Host(), "/headers"),
              "GET|" + agent + "|" + accept + "|zh-CN|gzip, deflate||");

    CHttpClient http;
    http.Open(server_->Host());
    ASSERT_EQ(http.PostText("/headers", "a=1"), 0);
    EXPECT_EQ(http.Body().View(), "POST|" + agent + "|" + accept +
                                      "|zh-CN|gzip, deflate|application/x-www-form-urlencoded|"
                                      "10,0,42,34");

    // This client sends a content type even on a GET, so only the last place stays empty.
    EXPECT_EQ(Fetch<CCookieHttpClient>(server_->Host(), "/headers"),
              "GET|" + agent + "|*/*|zh-CN|gzip, deflate|application/x-www-form-urlencoded|");
}

TEST_F(HttpClientTest, StoreCookiesGoToLaterHttpClientsButNeverToCookieClients)
{
    int result = -1;
    Fetch<CHttpClient>(server_->Host(), "/set?n=sid&v=abc123", &result);
    ASSERT_EQ(result, 0);
    // A new client sends the cookie that an earlier one received, so it must have come from the
    // store.
    EXPECT_EQ(Fetch<CHttpClient>(server_->Host(), "/cookies"), "sid=abc123");
    EXPECT_EQ(CHttpClient::GetCookie(Url("/"), "sid"), "abc123");
    EXPECT_EQ(CHttpClient::GetCookie(Url("/"), "other"), "");

    CCookieHttpClient cookie;
    cookie.SetHost(server_->Host());
    cookie.AddCookie("uin", "o0000012345");
    cookie.AddCookie("pt2gguin", "o0000012345");
    cookie.AddCookie("skey", "@k1");
    ASSERT_EQ(cookie.Get("/cookies"), 0);
    // The added cookies go out in the order they were added. sid is in the store at this point and
    // must not appear among them.
    EXPECT_EQ(cookie.Body().View(), "uin=o0000012345; pt2gguin=o0000012345; skey=@k1");
    // Cookies added to one client stay with it: the next one sends none.
    EXPECT_EQ(Fetch<CCookieHttpClient>(server_->Host(), "/cookies"), "");

    // What a cookie client is told to set never reaches the store.
    EXPECT_EQ(Fetch<CCookieHttpClient>(server_->Host(), "/set?n=leak&v=1"), "set");
    EXPECT_EQ(CHttpClient::GetCookie(Url("/"), "leak"), "");
    EXPECT_EQ(Fetch<CHttpClient>(server_->Host(), "/cookies"), "sid=abc123");

    // Max-Age=0 makes the cookie expire at once, which has to remove it from the store.
    Fetch<CHttpClient>(server_->Host(), "/unset?n=sid");
    EXPECT_EQ(CHttpClient::GetCookie(Url("/"), "sid"), "");
}

TEST_F(HttpClientTest, ConcurrentClientsKeepEveryCookie)
{
    // Four threads set six cookies each, c0_0 to c3_5. All 24 names differ, so no thread
    // overwrites another's cookie and a lost update shows as a missing value.
    constexpr int kThreads = 4, kPerThread = 6;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            CHttpClient client;
            client.Open(server_->Host());
            for (int i = 0; i < kPerThread; ++i)
                client.Get("/set?n=c" + std::to_string(t) + "_" + std::to_string(i) + "&v=" +
                           std::to_string(i));
        });
    }
    // The store is read only after every thread has finished, so all 24 answers have been handled
    // by then.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(CHttpClient::GetCookie(Url("/"), "c" + std::to_string(t) + "_" +
                                                           std::to_string(i)),
                      std::to_string(i));
}

// A peer that takes the connection and never answers.
class SilentPeer {
public:
    // Binding to port 0 lets the kernel choose, and getsockname then reads the choice back. After
    // listen the kernel completes connections by itself, though accept is never called, so a
    // client connects and then waits for an answer.
    SilentPeer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPeer() { close(fd_); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(HttpClientTimeoutTest, SilentPeerEndsInATimeOut)
{
    SilentPeer peer;
    HttpLimits quick;
    quick.stallSeconds = 1;

    CHttpClient http;
    http.Open(peer.Host());
    http.SetLimits(quick);
    // CHttpClient gives the libcurl code negated, the cookie client gives it as it is.
    EXPECT_EQ(http.Get("/"), -static_cast<int>(CURLE_OPERATION_TIMEDOUT));

    CCookieHttpClient cookie;
    cookie.SetHost(peer.Host());
    cookie.SetLimits(quick);
    EXPECT_EQ(cookie.Get("/"), static_cast<int>(CURLE_OPERATION_TIMEDOUT));
}

// Resident memory of this process.
long ResidentKiB()
{
    // statm counts in pages: the first number is the total size, read only to get past it, and the
    // second is the resident part. With pages of 4096 bytes, 2500 resident pages give 10000 KiB.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(HttpClientLimitsTest, AnswersWithoutEndFailAtTheirBoundWithMemoryBounded)
{
    struct Case {
        const char* what;
        HostilePeer::Mode mode;
        CURLcode error;
    };
    const Case cases[] = {
        {"endless plain body", HostilePeer::Mode::Endless, CURLE_WRITE_ERROR},
        {"endless zeros, gzip-compressed", HostilePeer::Mode::EndlessGzip, CURLE_WRITE_ERROR},
        {"a body that trickles for ever", HostilePeer::Mode::Trickle, CURLE_OPERATION_TIMEDOUT},
        {"a length past the bound", HostilePeer::Mode::HugeLength, CURLE_FILESIZE_EXCEEDED},
    };
    HttpLimits quick = http_limits::kSmallAnswer;
    // The trickle sends a byte about every 200 ms, some ten bytes in this time, so it is the total
    // time that has to end it.
    quick.totalSeconds = 2;
    // Measured once before the first case, so the growth of all cases together must stay below 64
    // MiB.
    const long before = ResidentKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostilePeer peer(c.mode);
        CHttpClient http;
        http.Open(peer.Host());
        http.SetLimits(quick);
        EXPECT_EQ(http.Get("/"), -static_cast<int>(c.error));
        CCookieHttpClient cookie;
        cookie.SetHost(peer.Host());
        cookie.SetLimits(quick);
        EXPECT_EQ(cookie.Get("/"), static_cast<int>(c.error));
        EXPECT_LT(ResidentKiB() - before, 64 * 1024);
    }
}

TEST(HttpClientLimitsTest, ACancelFromAnotherThreadEndsTheRequest)
{
    HostilePeer peer(HostilePeer::Mode::Trickle);
    // Declared before the client that is given its address, so it is destroyed after it.
    std::atomic<bool> cancel{false};
    CCookieHttpClient cookie;
    cookie.SetHost(peer.Host());
    cookie.SetCancel(&cancel);
    // Get blocks this thread, so the flag has to be set from another one. The 300 ms let the
    // request get under way first; the trickling body would not end by itself.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    EXPECT_EQ(cookie.Get("/"), static_cast<int>(CURLE_ABORTED_BY_CALLBACK));
    canceller.join();
}

} // namespace

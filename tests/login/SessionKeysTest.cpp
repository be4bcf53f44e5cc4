// The session key requests against a strict stand-in for the Qzone services
// and the game page (nginx on loopback): a request whose path, query or
// cookies differ from what the services expect is refused with 403.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "../http/NginxServer.h"
#include "../support/RecordingPanel.h"
#include "base/LogChannel.h"
#include "login/CSessionKeys.h"
#include "login/SessionKeyAnswers.h"
#include "net/HttpMulti.h"

namespace {

// The account is 12345; its skey picks the answer of the frame service.
constexpr char kServices[] = R"(
    location = /cgi-bin/qzapps/appframe.cgi {
        if ($http_cookie !~ "^uin=o0000012345; pt2gguin=o0000012345; skey=([a-z]+)$") { return 403; }
        if ($args !~ "^appid=21641&qz_ver=6&pf=qzone&g_tk=[0-9]+&r=0\.[0-9]+$") { return 403; }
        if ($cookie_skey = "abc") {
            return 200 'cb({"ret":0,"data":{"openid":"OID","openkey":"OKEY","pfkey":"PF"}});';
        }
        if ($cookie_skey = "refused") { return 200 '{"ret":-1}'; }
        if ($cookie_skey = "expired") { return 200 '{"ret":-3}'; }
        if ($cookie_skey = "garbage") { return 200 'ret=0'; }
        if ($cookie_skey = "broken") { return 200 '{ret:0}'; }
        if ($cookie_skey = "array") { return 200 '{"ret":0,"data":[]}'; }
        return 404;
    }
    location = /huge.html { alias @DIR@/huge.html; }
    location = / {
        if ($http_cookie != "") { return 403; }
        if ($arg_openid = "HUGE") { rewrite ^ /huge.html last; }
        if ($args = "qz_height=900&qz_width=950&openid=OID&openkey=OKEY&pf=qzone&pfkey=PF") {
            return 200 '<embed src="game.swf" flashvars="uid=77&secret=S1&v=2" />';
        }
        return 200 '<html>maintenance</html>';
    }
    location = /fcg-bin/cgi_emotion_list.fcg {
        if ($http_cookie != "uin=o0000012345; pt2gguin=o0000012345; skey=abc") { return 403; }
        if ($args !~ "^uin=12345&loginUin=12345&he=0\.[0-9]+&g_tk=193485963$") { return 403; }
        return 200 'ok';
    }
)";

// The tests share one server, whose answers depend on the request alone, apart from huge.html,
// which one test writes and which is served only for the openid HUGE. Panel and channel are new
// for each test, so logged lines do not carry over.
class SessionKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new NginxServer(kServices); }
    static void TearDownTestSuite() { delete server_; }
    // A fatal failure here skips the test body, so a server that did not start shows up as that
    // and not as a row of failed requests.
    void SetUp() override { ASSERT_TRUE(server_->Running()); }

    static Endpoints LoopbackEndpoints()
    {
        Endpoints endpoints;
        // All three services are played by the same server and told apart by path. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        for (Endpoint* endpoint : {&endpoints.qzone_frame, &endpoints.game_app, &endpoints.qzone_g})
            EXPECT_EQ(ParseEndpoint(server_->Host(), false, *endpoint), 0);
        return endpoints;
    }

    static NginxServer* server_;
    RecordingPanel panel_;
    // Declared after panel_, so it is built later and destroyed earlier than the panel it points
    // to.
    LogChannel log_{&panel_};
};

NginxServer* SessionKeysTest::server_ = nullptr;

// The fetch on the calling thread, or on the driver without holding it:
// the same requests, results and lines either way.
int FetchBothWays(CSessionKeys& keys, bool onDriver, const char* skey, GameKeys& out)
{
    if (!onDriver)
        return keys.FetchKeys(12345, skey, out);
    std::promise<int> result;
    // The callback holds references to this frame, which stays alive because get() below waits for
    // the result. The keys are copied before set_value, so they are complete when get() returns.
    // The callback must come exactly once: a second set_value would throw.
    EXPECT_TRUE(keys.FetchKeysThen(12345, skey, [&](int r, const GameKeys& fetched) {
        out = fetched;
        result.set_value(r);
    }));
    return result.get_future().get();
}

TEST_F(SessionKeysTest, FetchKeysGivesAllFiveValues)
{
    for (const bool onDriver : {false, true}) {
        SCOPED_TRACE(onDriver ? "on the driver" : "blocking");
        // Declared before the keys object, which uses it, so the driver is destroyed last.
        HttpMulti driver;
        CSessionKeys keys(LoopbackEndpoints(), log_, &driver);
        GameKeys out;
        // The values come from two requests. The frame service gives openid, openkey and pfkey,
        // and the game page returns its flashvars only when these three stand in its query, so uid
        // and secret also prove that the first answer was passed on.
        ASSERT_EQ(FetchBothWays(keys, onDriver, "abc", out), 0);
        EXPECT_EQ(out.openid, "OID");
        EXPECT_EQ(out.openkey, "OKEY");
        EXPECT_EQ(out.pfkey, "PF");
        EXPECT_EQ(out.uid, "77");
        EXPECT_EQ(out.secret, "S1");
        EXPECT_TRUE(panel_.Lines().empty());
    }
}

TEST_F(SessionKeysTest, WithoutADriverTheFetchOnlyBlocks)
{
    CSessionKeys keys(LoopbackEndpoints(), log_);
    // The refusal is told by the return value alone; a callback that also ran would report the
    // failure twice.
    EXPECT_FALSE(keys.FetchKeysThen(12345, "abc", [](int, const GameKeys&) { ADD_FAILURE() << "called"; }));
}

TEST_F(SessionKeysTest, AppFrameFailuresGiveTheirResultsAndLines)
{
    struct Case {
        const char* skey;
        int result;
        std::vector<std::string> lines;
    };
    // The first three are valid answers, and FetchKeys leaves it to the caller to report them; the
    // others log a line. "ret=0" has no braces and so counts as no data, while {ret:0} has them
    // but an unquoted name. "unknown" matches no rule of the server, and the HTTP status 404
    // itself becomes the result.
    const Case cases[] = {
        {"refused", kKeyRefused, {}},
        {"expired", kLoginKeyExpired, {}},
        {"array", kKeyDataNotObject, {}},
        {"garbage", kNoKeyData, {"服务器返回数据有误。"}},
        {"broken", kKeyJsonBroken, {"解析数据失败"}},
        {"unknown", 404, {"网络超时，服务器未返回数据！"}},
    };
    HttpMulti driver;
    for (const bool onDriver : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.skey) + (onDriver ? " on the driver" : " blocking"));
            // A new panel for each fetch keeps the expected lines apart, while the one driver
            // serves all six fetches of its round.
            RecordingPanel panel;
            LogChannel log(&panel);
            CSessionKeys keys(LoopbackEndpoints(), log, &driver);
            GameKeys out;
            EXPECT_EQ(FetchBothWays(keys, onDriver, c.skey, out), c.result);
            EXPECT_EQ(panel.Lines(), c.lines);
        }
    }
}

TEST_F(SessionKeysTest, PageWithoutFlashvarsLogsAndKeepsTheKeys)
{
    CSessionKeys keys(LoopbackEndpoints(), log_);
    // The openid OTHER does not match the query the server wants, so it sends the maintenance page
    // with status 200: the request succeeds and only the parsing fails.
    GameKeys out{"OTHER", "OKEY", "PF", "old", "old"};
    EXPECT_EQ(keys.RequestGameKeys(out), kNoKeyData);
    EXPECT_EQ(out.uid, "old");
    EXPECT_EQ(panel_.Lines(), std::vector<std::string>{"获取key失败。"});
}

TEST_F(SessionKeysTest, AGamePagePastItsBoundFailsLikeNoAnswer)
{
    // Larger than any game page: a peer must not make the account hold it.
    server_->WriteFile("huge.html", std::string(5 * 1024 * 1024, 'x') + "flashvars=\"uid=77&secret=S1\"");
    CSessionKeys keys(LoopbackEndpoints(), log_);
    // The openid HUGE leads to the file just written. Its flashvars stand after 5 MiB of filler,
    // so without the bound the call would succeed and uid would be 77.
    GameKeys out{"HUGE", "OKEY", "PF", "old", "old"};
    // A failed transfer returns the libcurl code as the result, where a refused one returns the
    // HTTP status.
    EXPECT_EQ(keys.RequestGameKeys(out), static_cast<int>(CURLE_FILESIZE_EXCEEDED));
    EXPECT_EQ(out.uid, "old");
    EXPECT_EQ(panel_.Lines(), std::vector<std::string>{"网络超时，服务器未返回数据！"});
}

TEST_F(SessionKeysTest, KeepAliveCarriesTheAccount)
{
    HttpMulti driver;
    CSessionKeys keys(LoopbackEndpoints(), log_, &driver);
    const std::atomic<bool> never{false};
    // On the calling thread, or on the driver without holding it.
    const auto keepAlive = [&](bool onDriver, const char* skey) {
        if (!onDriver)
            return keys.KeepAlive(12345, skey, never);
        std::promise<int> result;
        EXPECT_TRUE(keys.KeepAliveThen(12345, skey, never, [&](int r) { result.set_value(r); }));
        return result.get_future().get();
    };
    for (const bool onDriver : {false, true}) {
        SCOPED_TRACE(onDriver ? "on the driver" : "blocking");
        EXPECT_EQ(keepAlive(onDriver, "abc"), 0);
        EXPECT_EQ(keepAlive(onDriver, "other"), 403);
    }
    EXPECT_TRUE(panel_.Lines().empty());
    CSessionKeys blocking(LoopbackEndpoints(), log_);
    EXPECT_FALSE(blocking.KeepAliveThen(12345, "abc", never, [](int) { ADD_FAILURE() << "called"; }));
}

} // namespace

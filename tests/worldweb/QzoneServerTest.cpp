#include "WebWorldFixture.h"

#include <chrono>


namespace {

// The frame answer is a script; its JSON runs from the first "{" to the last "}".
Json::Value FrameJson(const Fetched& f)
{
    const size_t open = f.body.find('{'), close = f.body.rfind('}');
    if (open == std::string::npos || close == std::string::npos)
        return Json::Value();
    return ParseJson(std::string_view(f.body).substr(open, close + 1 - open));
}

std::map<std::string, std::string> FlashVars(const std::string& page)
{
    std::map<std::string, std::string> vars;
    const std::string mark = "flashvars=\"";
    const size_t start = page.find(mark);
    if (start == std::string::npos)
        return vars;
    const std::string text = page.substr(start + mark.size(), page.find('"', start + mark.size()) - start - mark.size());
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('&', at), text.size());
        const std::string pair = text.substr(at, end - at);
        vars[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        at = end + 1;
    }
    return vars;
}

} // namespace

class QzoneTest : public WebWorldTest {
protected:
    // Like the program's engine, a client of its own: no cookies but the explicit ones.
    HttpProbe engine;

    Fetched AppFrame(const std::string& cookies, uint32_t gtk)
    {
        return engine.Get(Base(qzone.Port()) + "/cgi-bin/qzapps/appframe.cgi?appid=21641&qz_ver=6&pf=qzone&g_tk=" +
                             std::to_string(gtk) + "&r=0.815",
                         cookies);
    }
    Fetched GamePage(const std::string& openid, const std::string& openkey, const std::string& pfkey)
    {
        // The program asks for the host's root document with the query alone.
        return engine.Get(Base(qzone.Port()) + "?qz_height=900&qz_width=950&openid=" + openid + "&openkey=" +
                         openkey + "&pf=qzone&pfkey=" + pfkey);
    }
    Fetched KeepAlive(const std::string& cookies, uint32_t uin, uint32_t loginUin, uint32_t gtk)
    {
        return engine.Get(Base(qzone.Port()) + "/fcg-bin/cgi_emotion_list.fcg?uin=" + std::to_string(uin) +
                             "&loginUin=" + std::to_string(loginUin) + "&he=0.77&g_tk=" + std::to_string(gtk),
                         cookies);
    }
};

TEST_F(QzoneTest, AppFrameAnswersCallbackWrappedKeysToTheLoggedInAccount)
{
    const std::string skey = LogIn(kPlain, "demo0001");
    const Fetched f = AppFrame(AccountCookies(kPlain, skey), world::GtkOf(skey));
    ASSERT_EQ(f.status, 200);
    EXPECT_EQ(f.body.rfind("_Callback({", 0), 0u) << f.body;
    EXPECT_EQ(f.body.substr(f.body.size() - 3), "});");
    const Json::Value answer = FrameJson(f);
    EXPECT_EQ(answer["ret"].asInt(), 0);
    for (const char* key : {"openid", "openkey", "pfkey"})
        EXPECT_FALSE(answer["data"][key].asString().empty()) << key;
    EXPECT_EQ(sessions.Violations(kPlain), 0);
}

TEST_F(QzoneTest, AppFrameRefusesCookiesThatNameNoLoggedInAccount)
{
    const std::string skey = LogIn(kPlain, "demo0001");
    const std::string o = world::UinCookie(kPlain);
    const uint32_t gtk = world::GtkOf(skey);
    const struct {
        std::string name, cookies;
        uint32_t gtk;
    } cases[] = {
        {"no cookies", "", gtk},
        {"wrong skey", AccountCookies(kPlain, "@wrongkey1"), world::GtkOf("@wrongkey1")},
        {"g_tk of another key", AccountCookies(kPlain, skey), gtk + 1},
        {"skey missing", "uin=" + o + "; pt2gguin=" + o, gtk},
        {"order changed", "skey=" + skey + "; uin=" + o + "; pt2gguin=" + o, gtk},
        {"pt2gguin differs", "uin=" + o + "; pt2gguin=o0020260002; skey=" + skey, gtk},
        {"number not ten digits", "uin=o20260001; pt2gguin=o20260001; skey=" + skey, gtk},
        {"account not logged in", AccountCookies(20260002, skey), gtk},
    };
    int refused = 0;
    for (const auto& c : cases) {
        const Fetched f = AppFrame(c.cookies, c.gtk);
        EXPECT_EQ(f.status, 200) << c.name;
        EXPECT_EQ(f.body.rfind("_Callback({", 0), 0u) << c.name;
        EXPECT_EQ(FrameJson(f)["ret"].asInt(), -3) << c.name;
        EXPECT_FALSE(FrameJson(f).isMember("data")) << c.name;
        ++refused;
    }
    EXPECT_EQ(sessions.Violations(kPlain) + sessions.Violations(20260002) + sessions.Violations(0), refused);

    // A new login ends the old key.
    const std::string renewed = LogIn(kPlain, "demo0001");
    EXPECT_EQ(FrameJson(AppFrame(AccountCookies(kPlain, skey), gtk))["ret"].asInt(), -3);
    EXPECT_EQ(FrameJson(AppFrame(AccountCookies(kPlain, renewed), world::GtkOf(renewed)))["ret"].asInt(), 0);
}

TEST_F(QzoneTest, GamePageCarriesTheIssuedSessionInItsFlashvars)
{
    const std::string skey = LogIn(kPlain, "demo0001");
    const Json::Value data = FrameJson(AppFrame(AccountCookies(kPlain, skey), world::GtkOf(skey)))["data"];
    const std::string openid = data["openid"].asString(), openkey = data["openkey"].asString(),
                      pfkey = data["pfkey"].asString();

    const Fetched page = GamePage(openid, openkey, pfkey);
    ASSERT_EQ(page.status, 200);
    const auto vars = FlashVars(page.body);
    const auto [uid, secret] = issuer.Issued(kPlain);
    ASSERT_FALSE(uid.empty());
    EXPECT_EQ(vars.at("uid"), uid);
    EXPECT_EQ(vars.at("secret"), secret);

    // Keys that were never issued, or were superseded by a later frame answer, open nothing.
    EXPECT_TRUE(FlashVars(GamePage(openid, "0000", pfkey).body).empty());
    AppFrame(AccountCookies(kPlain, skey), world::GtkOf(skey));
    EXPECT_TRUE(FlashVars(GamePage(openid, openkey, pfkey).body).empty());
    EXPECT_EQ(sessions.Violations(0), 2);
    // The page does not take what the frame takes: no extra query names.
    EXPECT_TRUE(FlashVars(GamePage(openid, openkey, pfkey + "&g_tk=1").body).empty());
    // A new login ends the keys of the old one.
    const Json::Value fresh = FrameJson(AppFrame(AccountCookies(kPlain, skey), world::GtkOf(skey)))["data"];
    LogIn(kPlain, "demo0001");
    EXPECT_TRUE(
        FlashVars(GamePage(openid, fresh["openkey"].asString(), fresh["pfkey"].asString()).body).empty());
}

// A world started with its accounts already logged in: the frame takes the
// key it was given as a login's, and answers no sooner than its delay.
TEST_F(QzoneTest, AnAcceptedLoginKeyOpensTheFrameAfterTheAnswerDelay)
{
    constexpr int kDelayMs = 300;
    QzoneServer slow(sessions, issuer);
    slow.SetAnswerDelay(kDelayMs);
    ASSERT_EQ(slow.Start(), 0);
    sessions.AcceptLogin(kPlain, "@given001");
    const auto asked = std::chrono::steady_clock::now();
    const Fetched f = engine.Get(Base(slow.Port()) + "/cgi-bin/qzapps/appframe.cgi?appid=21641&qz_ver=6&pf=qzone&g_tk=" +
                                     std::to_string(world::GtkOf("@given001")) + "&r=0.815",
                                 AccountCookies(kPlain, "@given001"));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(kDelayMs));
    EXPECT_EQ(FrameJson(f)["ret"].asInt(), 0) << f.body;
    EXPECT_EQ(FrameJson(AppFrame(AccountCookies(kPlain, "@given002"), world::GtkOf("@given002")))["ret"].asInt(), -3);
}

TEST_F(QzoneTest, GameWindowOpensThePageForQzoneAndPengyou)
{
    const std::string skey = LogIn(kPlain, "demo0001");
    const Json::Value data = FrameJson(AppFrame(AccountCookies(kPlain, skey), world::GtkOf(skey)))["data"];
    const std::string query = "/?openid=" + data["openid"].asString() + "&openkey=" + data["openkey"].asString() +
                              "&pf=%s&pfkey=" + data["pfkey"].asString();
    const struct {
        std::string pf;
        bool opens;
    } cases[] = {{"qzone", true}, {"pengyou", true}, {"weibo", false}};
    for (const auto& c : cases) {
        std::string url = Base(qzone.Port()) + query;
        url.replace(url.find("%s"), 2, c.pf);
        const auto vars = FlashVars(engine.Get(url).body);
        EXPECT_EQ(!vars.empty(), c.opens) << c.pf;
        if (c.opens) {
            EXPECT_EQ(vars.at("secret"), issuer.Issued(kPlain).second) << c.pf;
        }
    }
    EXPECT_EQ(sessions.Violations(0), 1);
}

TEST_F(QzoneTest, KeepAliveIsCountedOnlyForTheLoggedInAccount)
{
    const std::string skey = LogIn(kPlain, "demo0001");
    const std::string cookies = AccountCookies(kPlain, skey);
    const uint32_t gtk = world::GtkOf(skey);
    EXPECT_EQ(FrameJson(KeepAlive(cookies, kPlain, kPlain, gtk))["code"].asInt(), 0);
    KeepAlive(cookies, kPlain, kPlain, gtk);
    EXPECT_EQ(sessions.KeepAlives(kPlain), 2);

    KeepAlive(cookies, kPlain, 20260002, gtk);         // loginUin of another number
    KeepAlive(cookies, kPlain, kPlain, gtk ^ 1);       // wrong g_tk
    KeepAlive(AccountCookies(kPlain, "@x"), kPlain, kPlain, world::GtkOf("@x"));
    EXPECT_EQ(sessions.KeepAlives(kPlain), 2);
    EXPECT_EQ(sessions.Violations(kPlain), 3);
}

TEST_F(QzoneTest, SwitchedFaultsTurnAwayOnlyTheirAccount)
{
    const std::string skey = LogIn(kPlain, "demo0001");
    const std::string other = LogIn(20260002, "demo0002");
    const auto keysOf = [&](uint32_t uin, const std::string& key) {
        return FrameJson(AppFrame(AccountCookies(uin, key), world::GtkOf(key)));
    };
    const auto pageOf = [&](const Json::Value& frame) {
        const Json::Value& data = frame["data"];
        return GamePage(data["openid"].asString(), data["openkey"].asString(), data["pfkey"].asString());
    };

    qzone.SetFaults(kPlain, {-5, false});
    const Json::Value refused = keysOf(kPlain, skey);
    EXPECT_EQ(refused["ret"].asInt(), -5);
    EXPECT_FALSE(refused.isMember("data"));

    qzone.SetFaults(kPlain, {0, true});
    const Fetched page = pageOf(keysOf(kPlain, skey));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("flashvars"), std::string::npos) << page.body;
    EXPECT_TRUE(issuer.Issued(kPlain).second.empty()) << "no session is handed out";

    const auto served = FlashVars(pageOf(keysOf(20260002, other)).body);
    EXPECT_EQ(served.at("secret"), issuer.Issued(20260002).second);
    // Turning an account away is the world's choice, not the client's fault.
    EXPECT_EQ(sessions.Violations(kPlain) + sessions.Violations(0), 0) << sessions.LastViolation(kPlain);
}

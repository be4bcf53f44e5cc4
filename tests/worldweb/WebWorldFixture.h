#pragma once
// The world's login servers, Qzone services and maker's site on loopback,
// with the demo accounts of the shipped account file and a recording
// stand-in for the game server's session issuer.

#include "HttpProbe.h"

#include "world/web/LoginServer.h"
#include "world/web/MakerSite.h"
#include "world/web/QzoneServer.h"
#include "world/web/SessionIssuer.h"
#include "world/web/WebAccounts.h"
#include "world/web/WebHash.h"
#include "world/web/WebSessions.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

constexpr uint32_t kPlain = 20260001;
constexpr uint32_t kWideSecret = 20260003; // password of non-ASCII characters
constexpr uint32_t kCaptcha = 20260004;
constexpr uint32_t kMibao = 20260005;
constexpr uint32_t kAbnormal = 20260006;
constexpr uint32_t kThrottled = 20260007;

class FakeIssuer : public ISessionIssuer {
public:
    int IssueGameSession(uint32_t uin, std::string& uid, std::string& secret) override
    {
        std::lock_guard lock(mutex_);
        uid = std::to_string(900000 + uin % 100000);
        secret = "s" + std::to_string(uin) + "x" + std::to_string(++issued_);
        pairs_[uin] = {uid, secret};
        return 0;
    }
    std::pair<std::string, std::string> Issued(uint32_t uin)
    {
        std::lock_guard lock(mutex_);
        return pairs_[uin];
    }

private:
    std::mutex mutex_;
    int issued_ = 0;
    std::map<uint32_t, std::pair<std::string, std::string>> pairs_;
};

// The JSON value of the text; null when it does not parse.
inline Json::Value ParseJson(std::string_view text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr))
        return Json::Value();
    return value;
}

// Runs a command (the minisign tool) without a terminal; its exit status.
inline int RunQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
}

struct CheckReply {
    std::string code, second, escapes;
};

class WebWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_EQ(accounts.Load(VENDRA_SOURCE_DIR "/world/web/accounts.json", error), 0) << error;
        ASSERT_EQ(login.Start(), 0);
        ASSERT_EQ(qzone.Start(), 0);
        ASSERT_EQ(maker.Start(), 0);
    }

    static std::string Base(int port) { return "http://127.0.0.1:" + std::to_string(port); }

    CheckReply Check(uint32_t uin)
    {
        const Fetched f = probe.Get(Base(login.Port()) + "/check?uin=" + std::to_string(uin) +
                                    "&appid=15000101&ptlang=2052&r=0.4711");
        // ptui_checkVC('a','b','c'); the pieces sit between the quotes.
        std::vector<std::string> pieces;
        size_t at = 0;
        while ((at = f.body.find('\'', at)) != std::string::npos) {
            const size_t end = f.body.find('\'', at + 1);
            if (end == std::string::npos)
                break;
            pieces.push_back(f.body.substr(at + 1, end - at - 1));
            at = end + 1;
        }
        return pieces.size() == 3 ? CheckReply{pieces[0], pieces[1], pieces[2]} : CheckReply{};
    }

    std::string LoginUrl(const std::string& u, const std::string& p, const std::string& verifyCode)
    {
        return Base(login.Port()) + "/login?u=" + u + "&p=" + p + "&verifycode=" + verifyCode +
               "&mibao_css=m_qzone&aid=15000101&u1=http%3A%2F%2Fimgcache.example%2Fqzone%2Fv5%2Floginsucc.html"
               "%3Fpara%3Dizone&ptredirect=1&h=1&from_ui=1&dumy=&fp=loginerroralert&g=1&t=1&dummy=";
    }

    // A login with the hash a correct client computes from this password.
    Fetched Login(uint32_t uin, const std::string& password, const std::string& verifyCode)
    {
        const std::string p = world::ExpectedLoginHash(world::Md5UpperHex(password), world::UinBytes(uin), verifyCode);
        return probe.Get(LoginUrl(std::to_string(uin), p, verifyCode));
    }

    // Check and login of an account that needs no captcha; its login key.
    std::string LogIn(uint32_t uin, const std::string& password)
    {
        const Fetched f = Login(uin, password, Check(uin).second);
        EXPECT_EQ(f.body.rfind("ptuiCB('0'", 0), 0u) << f.body;
        return probe.Cookie("skey");
    }

    static std::string AccountCookies(uint32_t uin, const std::string& skey)
    {
        return "uin=" + world::UinCookie(uin) + "; pt2gguin=" + world::UinCookie(uin) + "; skey=" + skey;
    }

    WebAccounts accounts;
    WebSessions sessions;
    FakeIssuer issuer;
    LoginServer login{accounts, sessions};
    QzoneServer qzone{sessions, issuer};
    MakerSite maker;
    HttpProbe probe;
};

// The program's own login and session key requests against the world: the
// two sides were written apart, so this is where they must agree.

#include "WebWorldFixture.h"

#include "../support/RecordingPanel.h"
#include "config/LogChannel.h"
#include "login/CSessionKeys.h"
#include "login/LoginAnswers.h"
#include "login/LoginHash.h"
#include "net/CHttpClient.h"

class ClientRoadTest : public WebWorldTest {
protected:
    std::string Host(int port) { return "127.0.0.1:" + std::to_string(port); }

    // The login dialog's road for an account that needs no captcha: check,
    // hash, login, the skey cookie. "" when the login was refused.
    std::string ClientLogin(uint32_t uin, const std::string& password)
    {
        CHttpClient check;
        check.Open(Host(login.Port()));
        if (check.Get(CheckObject(uin, 4711)) != 0)
            return {};
        CheckAnswer answer;
        if (ParseCheckAnswer(check.Body().View(), answer) != 0)
            return {};
        const std::string hash = LoginPasswordHash(answer.uin_bytes, Md5UpperHex(password), answer.verify_code);
        CHttpClient client;
        client.Open(Host(login.Port()));
        if (client.Get(LoginObject(std::to_string(uin), hash, answer.verify_code, "imgcache.example")) != 0)
            return {};
        if (!ReadLoginAnswer(client.Body().View()).success)
            return {};
        return CHttpClient::GetCookie("http://" + Host(login.Port()), "skey");
    }

    RecordingPanel panel;
    LogChannel log{&panel};
};

TEST_F(ClientRoadTest, PasswordToGameSessionKeysAndKeepAlive)
{
    const std::string skey = ClientLogin(kPlain, "demo0001");
    ASSERT_FALSE(skey.empty()) << sessions.LastViolation(kPlain);
    EXPECT_EQ(skey, sessions.LoginKey(kPlain));

    Endpoints endpoints;
    for (Endpoint* e : {&endpoints.qzone_frame, &endpoints.game_app, &endpoints.qzone_g})
        ASSERT_EQ(ParseEndpoint(Host(qzone.Port()), false, *e), 0);
    CSessionKeys keys(endpoints, log);
    GameKeys game;
    ASSERT_EQ(keys.FetchKeys(kPlain, skey, game), 0) << sessions.LastViolation(kPlain) << sessions.LastViolation(0);
    const auto [uid, secret] = issuer.Issued(kPlain);
    EXPECT_EQ(game.uid, uid);
    EXPECT_EQ(game.secret, secret);
    EXPECT_EQ(keys.KeepAlive(kPlain, skey), 0);
    EXPECT_EQ(sessions.KeepAlives(kPlain), 1);
    EXPECT_EQ(sessions.Violations(kPlain), 0) << sessions.LastViolation(kPlain);
    EXPECT_EQ(sessions.Violations(0), 0) << sessions.LastViolation(0);
    EXPECT_TRUE(panel.Lines().empty());
}

TEST_F(ClientRoadTest, RefusedLoginsReadAsFailures)
{
    for (uint32_t uin : {kMibao, kAbnormal, kThrottled})
        EXPECT_EQ(ClientLogin(uin, "demo000" + std::to_string(uin % 10)), "") << uin;
    EXPECT_EQ(ClientLogin(kPlain, "wrong"), "");
    EXPECT_EQ(sessions.Violations(kPlain), 0) << sessions.LastViolation(kPlain);
}

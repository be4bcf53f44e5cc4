// The program's own login, session key and update requests against the web
// world as the embedded world runs it: the two sides were written apart, so
// this is where they must agree.

#include "../support/TempDir.h"
#include "WebWorldFixture.h"

#include "../support/RecordingPanel.h"
#include "config/Endpoints.h"
#include "base/LogChannel.h"
#include "login/CSessionKeys.h"
#include "login/LoginAnswers.h"
#include "login/LoginHash.h"
#include "net/CHttpClient.h"
#include "world/web/WebWorld.h"


class ClientRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_EQ(web.Start(VENDRA_SOURCE_DIR "/world/web/accounts.json", error), 0) << error;
        web.PointEndpoints(endpoints);
    }

    // The login dialog's road for an account that needs no captcha: check,
    // hash, login, the skey cookie. "" when the login was refused.
    std::string ClientLogin(uint32_t uin, const std::string& password)
    {
        CHttpClient check;
        check.Open(endpoints.check.HostPort());
        if (check.Get(CheckObject(uin, 4711)) != 0)
            return {};
        CheckAnswer answer;
        if (ParseCheckAnswer(check.Body().View(), answer) != 0)
            return {};
        const std::string hash = LoginPasswordHash(answer.uin_bytes, Md5UpperHex(password), answer.verify_code);
        CHttpClient client;
        client.Open(endpoints.login.HostPort());
        if (client.Get(LoginObject(std::to_string(uin), hash, answer.verify_code,
                                   endpoints.qzone_imgcache.HostPort())) != 0)
            return {};
        if (!ReadLoginAnswer(client.Body().View()).success)
            return {};
        return CHttpClient::GetCookie(endpoints.login.BaseUrl(), "skey");
    }

    FakeIssuer issuer;
    WebWorld web{issuer};
    Endpoints endpoints;
    RecordingPanel panel;
    LogChannel log{&panel};
};

TEST_F(ClientRoadTest, PasswordToGameSessionKeysAndKeepAlive)
{
    const std::string skey = ClientLogin(kPlain, "demo0001");
    ASSERT_FALSE(skey.empty()) << web.Sessions().LastViolation(kPlain);
    EXPECT_EQ(skey, web.Sessions().LoginKey(kPlain));

    CSessionKeys keys(endpoints, log);
    GameKeys game;
    ASSERT_EQ(keys.FetchKeys(kPlain, skey, game), 0) << web.Sessions().LastViolation(kPlain)
                                                     << web.Sessions().LastViolation(0);
    const auto [uid, secret] = issuer.Issued(kPlain);
    EXPECT_EQ(game.uid, uid);
    EXPECT_EQ(game.secret, secret);
    const std::atomic<bool> never{false};
    EXPECT_EQ(keys.KeepAlive(kPlain, skey, never), 0);
    EXPECT_EQ(web.Sessions().KeepAlives(kPlain), 1);
    EXPECT_EQ(web.Sessions().Violations(kPlain), 0) << web.Sessions().LastViolation(kPlain);
    EXPECT_EQ(web.Sessions().Violations(0), 0) << web.Sessions().LastViolation(0);
    EXPECT_TRUE(panel.Lines().empty());
}

TEST_F(ClientRoadTest, ALoginThatAgedOutOrWasReplacedReadsAsExpired)
{
    CSessionKeys keys(endpoints, log);
    GameKeys game;
    const std::string first = ClientLogin(kPlain, "demo0001");
    ASSERT_FALSE(first.empty());
    // A second login of the number takes the first one's key away.
    ASSERT_FALSE(ClientLogin(kPlain, "demo0001").empty());
    EXPECT_EQ(keys.FetchKeys(kPlain, first, game), kLoginKeyExpired);
    const std::string latest = web.Sessions().LoginKey(kPlain);
    ASSERT_EQ(keys.FetchKeys(kPlain, latest, game), 0);
    web.Sessions().ExpireLogin(kPlain);
    EXPECT_EQ(keys.FetchKeys(kPlain, latest, game), kLoginKeyExpired);
    // An expired login is no network fault: nothing says the service failed.
    EXPECT_TRUE(panel.Lines().empty());
}

TEST_F(ClientRoadTest, RefusedLoginsReadAsFailures)
{
    for (uint32_t uin : {kMibao, kAbnormal, kThrottled})
        EXPECT_EQ(ClientLogin(uin, "demo000" + std::to_string(uin % 10)), "") << uin;
    EXPECT_EQ(ClientLogin(kPlain, "wrong"), "");
    EXPECT_EQ(web.Sessions().Violations(kPlain), 0) << web.Sessions().LastViolation(kPlain);
}

TEST_F(ClientRoadTest, OfferedUpdateVerifiesWithTheKeyHandedToTheProgram)
{
    const std::string archive = std::string("PK\5\6", 4) + std::string(18, '\0');
    web.OfferUpdate(20, 0, archive);

    CHttpClient site;
    site.Open(endpoints.maker_web.HostPort());
    ASSERT_EQ(site.Get(MakerSite::kVersionPath), 0);
    const Json::Value version = ParseJson(site.Body().View());
    EXPECT_EQ(version["version"].asInt(), 20);
    EXPECT_EQ(version["update_size"].asUInt64(), archive.size());

    HttpProbe probe;
    const std::string url = version["update_url"].asString();
    const Fetched got = probe.Get(url), signature = probe.Get(url + ".minisig");
    ASSERT_EQ(got.body, archive);
    TempDir dir;
    WriteFile(dir.File("update.zip"), got.body);
    WriteFile(dir.File("update.zip.minisig"), signature.body);
    EXPECT_EQ(RunQuietly("minisign -V -P '" + endpoints.update_key + "' -m '" + dir.File("update.zip") + "'"), 0);
}

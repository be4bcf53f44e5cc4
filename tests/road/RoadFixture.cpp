/*
 * Starts a fresh embedded world for each test and takes accounts through its login. SetUp loads a
 * minimal config, starts the world and then points the endpoints at it, so tests can use them at
 * once. LogIn runs the account check first, because VerifyCodeBox draws on what that check left in
 * the CWebLogin. AddRoadPlayer then binds the resulting key to an engine.
 */
#include "RoadFixture.h"

#include "../support/LoopbackListener.h"

#include "net/CookieStore.h"

void RoadFixture::SetUp()
{
    // The login servers' cookies of an earlier test must not ride along.
    CookieStore::Instance().Clear();
    WriteFile(dir.File("config.xml"), "<main><users id=\"0\" passwd=\"\" /></main>");
    ASSERT_EQ(config.Load(), 0) << config.LastError();
    const std::string source = VENDRA_SOURCE_DIR;
    std::string error;
    ASSERT_EQ(world.Start({source + "/data/xml", source + "/world/world.json", source + "/world/web/accounts.json"},
                          error),
              0)
        << error;
    world.PointEndpoints(endpoints);
}

void RoadFixture::TearDown()
{
    // The engines end first, while the world they are connected to still runs.
    E2EEngines::TearDown();
    world.Stop();
}

LoginReport RoadFixture::LogIn(CWebLogin& login, uint32_t uin, const std::string& password,
                               const std::string& misread)
{
    const bool captchaShown = login.CheckAccount(uin) != 0;
    return login.Login({std::to_string(uin), password, VerifyCodeBox(login, uin, captchaShown, misread), false, false});
}

std::string RoadFixture::VerifyCodeBox(CWebLogin& login, uint32_t uin, bool captchaShown, const std::string& misread)
{
    if (!captchaShown)
        return login.VerifyCode();
    std::string image;
    // The picture has to be fetched before the text is asked for, since the text belongs to the
    // picture drawn last.
    EXPECT_EQ(login.FetchCaptcha(std::to_string(uin), login.VcType(), image), 0);
    EXPECT_EQ(image.rfind("BM", 0), 0u) << "a picture the dialog can show";
    return misread.empty() ? world.Web().Sessions().CaptchaText(uin) : misread;
}

Player& RoadFixture::AddRoadPlayer(uint32_t uin, const std::string& skey, const Endpoints& via)
{
    Player& p = NewPlayer(uin);
    BindEngine(p, skey, via, world.Data(), nullptr);
    return p;
}

Endpoint RoadFixture::ClosedEndpoint()
{
    uint16_t port = 0;
    // Listening for a moment yields a port that was free; once it is closed, connections to it are
    // refused.
    const int fd = ListenOnLoopback(1, port);
    EXPECT_GE(fd, 0);
    close(fd);
    Endpoint endpoint = Endpoint::Web("127.0.0.1");
    endpoint.port = port;
    return endpoint;
}

::testing::AssertionResult RoadFixture::NoViolations(uint32_t uin)
{
    WebSessions& web = world.Web().Sessions();
    const int game = world.Game().Counts().Of(uin).violations;
    // Number 0 gathers the web requests that named no account, so these fail the check for
    // whichever account is asked about.
    if (game == 0 && web.Violations(uin) == 0 && web.Violations(0) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "game: " << game << "; web: " << web.Violations(uin) << " ("
                                         << web.LastViolation(uin) << "); web, naming no account: "
                                         << web.Violations(0) << " (" << web.LastViolation(0) << ")";
}

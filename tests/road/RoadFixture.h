#pragma once
// The whole road against the embedded world: accounts log in with their
// passwords through the world's QQ login servers, fetch their session keys
// from its Qzone services and play on its game server, all on one sped-up
// clock, with the world counting every request that breaks the protocol.

#include "../e2e/E2EEngines.h"
#include "../support/TempDir.h"

#include "config/CGameConfig.h"
#include "login/CWebLogin.h"
#include "world/EmbeddedWorld.h"

#include <string>

class RoadFixture : public E2EEngines {
protected:
    void SetUp() override;
    void TearDown() override;

    // The login dialog's road: the check and, when it asks for a captcha,
    // the picture and the text typed for it, then the login. The text typed
    // is the one the world drew, unless `misread` is given.
    LoginReport LogIn(CWebLogin& login, uint32_t uin, const std::string& password, const std::string& misread = {});
    // What the verify code box holds for the login: the check's code, or
    // when a captcha is shown, the text typed off a freshly fetched picture.
    std::string VerifyCodeBox(CWebLogin& login, uint32_t uin, bool captchaShown, const std::string& misread = {});
    // An account's engine that gets its session keys through `via` with a
    // key source of its own, logging to its panel; not started.
    Player& AddRoadPlayer(uint32_t uin, const std::string& skey, const Endpoints& via);
    // A web endpoint on loopback where nothing listens.
    static Endpoint ClosedEndpoint();
    // Nothing the game server or the web services counted as breaking the
    // protocol, for the account or for requests naming no account.
    ::testing::AssertionResult NoViolations(uint32_t uin);

    TempDir dir;
    CGameConfig config{dir.File("config.xml"), dir.File("key")};
    world::EmbeddedWorld world{clock};
    Endpoints endpoints;
};

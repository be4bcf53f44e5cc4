/*
 * Wires the web servers to one set of accounts and sessions, starts them and hands their ports to
 * the program. Start comes first: it makes the release key that PointEndpoints publishes and
 * OfferUpdate signs with.
 */
#include "world/web/WebWorld.h"

#include "config/Endpoints.h"

// Both servers get the same sessions_, so a login key issued by one is known to the other. The
// members they refer to are declared earlier and therefore outlive them.
WebWorld::WebWorld(ISessionIssuer& issuer) : login_(accounts_, sessions_), qzone_(sessions_, issuer) {}

int WebWorld::Start(const std::string& accountsPath, std::string& error)
{
    if (accounts_.Load(accountsPath, error) != 0)
        return -1;
    if (signer_.Generate() != 0) {
        error = "no release key could be made";
        return -1;
    }
    // Stops at the first server that fails; the later ones are not started.
    if (login_.Start() != 0 || qzone_.Start() != 0 || maker_.Start() != 0) {
        error = "no loopback port for the web servers";
        return -1;
    }
    return 0;
}

void WebWorld::PointEndpoints(Endpoints& endpoints) const
{
    const auto loopback = [](int port) {
        Endpoint endpoint = Endpoint::Web("127.0.0.1");
        endpoint.port = static_cast<uint16_t>(port);
        return endpoint;
    };
    endpoints.login = endpoints.check = endpoints.captcha = loopback(login_.Port());
    endpoints.qzone_frame = endpoints.game_app = endpoints.qzone_g = loopback(qzone_.Port());
    endpoints.qzone_imgcache = endpoints.qzone_game_page = endpoints.pengyou_game_page = loopback(qzone_.Port());
    endpoints.maker_web = loopback(maker_.Port());
    endpoints.update_key = signer_.PublicKey();
}

void WebWorld::OfferUpdate(int version, int force, const std::string& archive)
{
    maker_.SetRelease({version, force, archive, signer_.Sign(archive, "file:update.zip")});
}

/*
 * Brings the game server and the web parties up as one unit and takes them down in reverse order.
 * Start loads the configuration and game data before it builds either part, so a bad file leaves
 * nothing to undo. Later failures go through Stop.
 */
#include "world/EmbeddedWorld.h"

#include "config/Endpoints.h"

namespace world {

EmbeddedWorld::EmbeddedWorld(IClock& clock, LogSink log) : clock_(clock), log_(std::move(log)) {}

EmbeddedWorld::~EmbeddedWorld()
{
    Stop();
}

int EmbeddedWorld::Start(const EmbeddedWorldFiles& files, std::string& error)
{
    WorldConfig config;
    if (LoadWorldConfig(files.worldConfig, &config, &error) != 0)
        return -1;
    if (data_.LoadAll(files.gameData) != 0) {
        error = data_.LastError();
        return -1;
    }
    game_ = std::make_unique<World>(CatalogFrom(data_), clock_, log_);
    web_ = std::make_unique<WebWorld>(*game_);
    if (game_->Start(config) != 0) {
        error = "no loopback port for the game server";
        Stop();
        return -1;
    }
    if (web_->Start(files.webAccounts, error) != 0) {
        Stop();
        return -1;
    }
    return 0;
}

void EmbeddedWorld::PointEndpoints(Endpoints& endpoints) const
{
    web_->PointEndpoints(endpoints);
    endpoints.game_proxy = Endpoint::Tcp("127.0.0.1", game_->Server().Port());
}

void EmbeddedWorld::Stop()
{
    // The web side was built over *game_, so it goes first. After a repeated Stop both pointers
    // are simply null.
    web_.reset();
    if (game_)
        game_->Stop();
    game_.reset();
}

} // namespace world

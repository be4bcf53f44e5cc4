#pragma once
// The whole simulated world in one object: the game, its server, the
// figures and the fault switches. A process embeds it, or vendra-world runs it.

#include "base/Clock.h"
#include "world/Faults.h"
#include "world/Figures.h"
#include "world/GameServer.h"
#include "world/WorldConfig.h"
#include "world/WorldGame.h"
#include "world/web/SessionIssuer.h"

class CDataConfig;

namespace world {

// The world's catalog from the game data tables.
WorldCatalog CatalogFrom(const CDataConfig& data);

class World : public ISessionIssuer {
public:
    World(WorldCatalog catalog, IClock& clock, LogSink log = {});
    ~World() override;

    // Adds the configured accounts, issues the sessions of those with a
    // secret and starts serving on loopback. 0, or -1 when the port cannot be had.
    int Start(const WorldConfig& config);
    void Stop();
    // Hands out the handshake values of an account that can play: its uid
    // and a new random secret, which replaces the one issued before.
    int IssueGameSession(uint32_t uin, std::string& uid, std::string& secret) override;
    // The account's stores as the game has them now.
    int DescribeStores(uint32_t uin, StorePage& page) override;

    WorldGame& Game() { return game_; }
    GameServer& Server() { return server_; }
    Figures& Counts() { return figures_; }
    FaultSwitches& Faults() { return faults_; }

private:
    Figures figures_;
    FaultSwitches faults_;
    WorldGame game_;
    GameServer server_;
};

} // namespace world

#pragma once
// The whole world inside the program's process: the game data, the game
// server with its accounts and the web parties (QQ login, Qzone, the
// maker's site), wired so that the Qzone game page hands out the sessions
// that the game server accepts. The program runs it when its endpoint
// settings say world="embedded"; end-to-end tests run it too.

#include "base/Clock.h"
#include "model/CDataConfig.h"
#include "world/World.h"
#include "world/web/WebWorld.h"

#include <memory>
#include <string>

struct Endpoints;

namespace world {

// Where the world's files are; relative paths are read from the working
// folder, which is the program's own folder.
struct EmbeddedWorldFiles {
    std::string gameData = "xml";
    std::string worldConfig = "world.json";
    std::string webAccounts = "accounts.json";
};

class EmbeddedWorld {
public:
    explicit EmbeddedWorld(IClock& clock, LogSink log = {});
    ~EmbeddedWorld();
    EmbeddedWorld(const EmbeddedWorld&) = delete;
    EmbeddedWorld& operator=(const EmbeddedWorld&) = delete;

    // Reads the files and starts every server on loopback. 0, or -1 with
    // `error` saying what failed; nothing keeps running after a failure.
    int Start(const EmbeddedWorldFiles& files, std::string& error);
    // Points every endpoint at the world and gives the program the world's
    // release key. Only after a successful Start.
    void PointEndpoints(Endpoints& endpoints) const;
    void Stop();

    World& Game() { return *game_; }
    WebWorld& Web() { return *web_; }
    const CDataConfig& Data() const { return data_; }

private:
    IClock& clock_;
    LogSink log_;
    CDataConfig data_;
    std::unique_ptr<World> game_;
    std::unique_ptr<WebWorld> web_; // after game_: its Qzone pages issue the game's sessions
};

} // namespace world

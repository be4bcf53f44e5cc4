// vendra-world: the simulated world as a program of its own.
// Usage: vendra-world [world.json]

#include "model/CDataConfig.h"
#include "world/World.h"
#include "world/web/QzoneServer.h"
#include "world/web/WebSessions.h"

#include <csignal>
#include <iostream>
#include <memory>

namespace {

// A type that a signal handler may write; volatile makes the loop in main read it anew each time.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag, because stopping servers is not something a signal handler may do; main does
// it on its way out.
void RequestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : "world.json";
    world::WorldConfig config;
    std::string error;
    if (world::LoadWorldConfig(path, &config, &error) != 0) {
        std::cerr << "vendra-world: " << error << "\n";
        return 1;
    }
    CDataConfig data;
    if (data.LoadAll(config.data) != 0) {
        std::cerr << "vendra-world: " << data.LastError() << "\n";
        return 1;
    }
    // Declared before the world, which is handed the clock by reference, so that it is destroyed
    // after it.
    std::unique_ptr<IClock> scaled;
    IClock* clock = &SystemClock::Instance();
    if (config.speed != 1.0) {
        scaled = std::make_unique<ScaledClock>(config.speed);
        clock = scaled.get();
    }
    world::World w(world::CatalogFrom(data), *clock, [](const std::string& line) { std::cerr << line << "\n"; });
    if (w.Start(config) != 0) {
        std::cerr << "vendra-world: cannot listen on port " << config.gamePort << "\n";
        return 1;
    }
    // The Qzone services hand out the game's sessions, so they go with the game.
    WebSessions sessions;
    QzoneServer qzone(sessions, w);
    if (config.qzone.on) {
        // These logins are entered before the port opens, so the first request can already use
        // them.
        for (const world::ConfiguredAccount& a : config.accounts) {
            if (!a.skey.empty())
                sessions.AcceptLogin(a.seed.uin, a.skey);
        }
        qzone.SetAnswerDelay(config.qzone.delayMs);
        if (qzone.Start(config.qzone.port) != 0) {
            std::cerr << "vendra-world: cannot serve the Qzone services on port " << config.qzone.port << "\n";
            return 1;
        }
        std::cout << "qzone on 127.0.0.1:" << qzone.Port() << std::endl;
    }
    // endl flushes, so a program reading this through a pipe learns the port at once.
    std::cout << "game server on 127.0.0.1:" << w.Server().Port() << std::endl;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    // Sleeps on the system clock, so a stop is noticed within about 100 ms whatever the world's
    // speed. Returning then destroys the Qzone server before the sessions and world it uses.
    while (!stopRequested)
        SystemClock::Instance().SleepMs(100);
    return 0;
}

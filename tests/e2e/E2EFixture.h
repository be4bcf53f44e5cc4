#pragma once
// The program's engines against the game world, both on one sped-up clock:
// accounts of the world, their engines with panels, and the world's figures
// to judge what the engines did. The web road is skipped: the keys come
// straight from the world.

#include "E2EEngines.h"

#include "model/CDataConfig.h"
#include "world/World.h"

#include <atomic>
#include <memory>

// Hands the engine the world's session values directly, as the game page would.
class WorldKeySource final : public ILoginInfoSource {
public:
    explicit WorldKeySource(world::World& w) : world_(w) {}
    int FetchKeys(uint32_t uin, const std::string& skey, GameKeys& keys) override;
    int KeepAlive(uint32_t, const std::string&, const std::atomic<bool>&) override { return 0; }

    std::atomic<int> fetches{0};

private:
    world::World& world_;
};

class E2EFixture : public E2EEngines {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds an account that can log in, with its engine bound but not started.
    Player& AddPlayer(uint32_t uin, int stores);
    // Adds the world's own players, everyone's friends.
    void AddFriends(int count);

    CDataConfig data;
    std::unique_ptr<world::World> world;
    std::unique_ptr<WorldKeySource> keys;
};

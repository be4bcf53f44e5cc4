#pragma once
// The program's engines against the embedded world, both on one sped-up
// clock: accounts of the world, their engines with panels, and the world's
// figures to judge what the engines did.

#include "../engine/EngineHarness.h"

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "logic/CVendraEngine.h"
#include "model/CDataConfig.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Hands the engine the world's session values directly, as the game page would.
class WorldKeySource final : public ILoginInfoSource {
public:
    explicit WorldKeySource(world::World& w) : world_(w) {}
    int FetchKeys(uint32_t uin, const std::string& skey, GameKeys& keys) override;
    int KeepAlive(uint32_t, const std::string&) override { return 0; }

    std::atomic<int> fetches{0};

private:
    world::World& world_;
};

// One account's engine with its panel and settings.
struct Player {
    uint32_t uin = 0;
    AccountSettings settings;
    EnginePanel panel;
    std::unique_ptr<CVendraEngine> engine;
};

class E2EFixture : public ::testing::Test {
protected:
    // Game time runs this many times faster than real time.
    static constexpr double kSpeed = 100.0;
    static constexpr int kRescanMinutes = 1;

    void SetUp() override;
    void TearDown() override;

    // Adds an account that can log in, with its engine bound but not started.
    Player& AddPlayer(uint32_t uin, int stores);
    // Adds the world's own players, everyone's friends.
    void AddFriends(int count);
    void StartEngines();

    // Waits (real time) for a condition; false when it did not come in time.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(40));
    // True when every line appears in the player's log in this order.
    static ::testing::AssertionResult InOrder(Player& player, const std::vector<std::string>& lines);
    static int RoundsEnded(Player& player);

    ScaledClock clock{kSpeed, 1'300'000'000'000};
    CDataConfig data;
    std::unique_ptr<world::World> world;
    std::unique_ptr<WorldKeySource> keys;
    std::vector<std::unique_ptr<Player>> players;
};

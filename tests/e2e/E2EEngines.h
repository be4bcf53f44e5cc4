#pragma once
// The program's engines on one sped-up clock, each with its panel and
// settings, and how a test waits for them and reads their logs. The world
// they play against is the deriving fixture's.

#include "../engine/EngineHarness.h"

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "config/Endpoints.h"
#include "config/LogChannel.h"
#include "logic/CVendraEngine.h"
#include "logic/ILoginInfoSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataConfig;

// One account's engine with its panel and settings.
struct Player {
    uint32_t uin = 0;
    AccountSettings settings;
    EnginePanel panel;
    // For a key source of the player's own, which logs to its panel.
    LogChannel keysLog{&panel};
    std::unique_ptr<ILoginInfoSource> keys;
    std::unique_ptr<CVendraEngine> engine; // last: its thread uses the rest
};

class E2EEngines : public ::testing::Test {
protected:
    // Game time runs this many times faster than real time.
    static constexpr double kSpeed = 100.0;
    static constexpr int kRescanMinutes = 1;

    void TearDown() override;

    // A player whose engine is not made yet.
    Player& NewPlayer(uint32_t uin);
    // Makes the player's engine, bound to its login key, getting its session
    // keys from `login` and playing at `proxy`; not started.
    void BindEngine(Player& player, const std::string& skey, ILoginInfoSource& login, const CDataConfig& data,
                    const Endpoint& proxy);
    void StartEngines();

    // Waits (real time) for a condition; false when it did not come in time.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(40));
    // True when every line appears in the player's log in this order.
    static ::testing::AssertionResult InOrder(Player& player, const std::vector<std::string>& lines);
    static ::testing::AssertionResult InOrder(const std::vector<std::string>& log,
                                              const std::vector<std::string>& lines);
    // The line that ends a round, and how often the player's log has it.
    static std::string RoundEnd();
    static int RoundsEnded(Player& player);

    ScaledClock clock{kSpeed, 1'300'000'000'000};
    std::vector<std::unique_ptr<Player>> players;
};

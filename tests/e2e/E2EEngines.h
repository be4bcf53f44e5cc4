#pragma once
// The program's engines on one sped-up clock, each with its panel and
// settings, and how a test waits for them and reads their logs. The world
// they play against is the deriving fixture's.

#include "../engine/EngineHarness.h"

#include "base/Clock.h"
#include "base/ILoginInfoSource.h"
#include "config/AccountSettings.h"
#include "config/Endpoints.h"
#include "logic/CAccountRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataConfig;

// One account's runner with its view and the settings it starts with.
struct Player {
    explicit Player(const IClock& clock) : panel(&clock) {}

    uint32_t uin = 0;
    AccountSettings settings;
    // How the engine finds the game proxy's address (null: the system's).
    HostResolver resolve;
    RecordingView panel;
    std::unique_ptr<CAccountRunner> runner; // last: its thread uses the rest
};

class E2EEngines : public ::testing::Test {
protected:
    // Game time runs this many times faster than real time.
    static constexpr double kSpeed = 100.0;
    static constexpr int kRescanMinutes = 1;

    void TearDown() override;

    // A player whose runner is not made yet.
    Player& NewPlayer(uint32_t uin);
    // Makes the player's runner, bound to its login key, getting its session
    // keys from `keys` (null: its own, from the endpoints' Qzone services)
    // and playing at the endpoints' game proxy; not started.
    void BindEngine(Player& player, const std::string& skey, const Endpoints& endpoints, const CDataConfig& data,
                    ILoginInfoSource* keys);
    void StartEngines();

    // Waits (real time) for a condition; false when it did not come in time.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(40));
    // True when every line appears in the player's log in this order.
    static ::testing::AssertionResult InOrder(Player& player, const std::vector<std::string>& lines);
    static ::testing::AssertionResult InOrder(const std::vector<std::string>& log,
                                              const std::vector<std::string>& lines);
    // Ends the player's scan and expects its log file (under workDir) to hold
    // the panel's lines, in order, none missing.
    void ExpectNothingLost(Player& player) const;
    // The line that ends a round, and how often the player's log has it.
    static std::string RoundEnd();
    static int RoundsEnded(Player& player);

    // Where the players' log files go (empty: none).
    std::string workDir;
    // Where the players' finished rounds go (null: nowhere).
    IRoundSink* rounds = nullptr;
    ScaledClock clock{kSpeed, 1'300'000'000'000};
    TaskScheduler scheduler{clock};
    std::vector<std::unique_ptr<Player>> players;
};

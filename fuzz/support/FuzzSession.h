#pragma once
// A game session dressed as the engine dresses it (settings, the shipped
// game data, a clock and the game clock, a panel and pages that record), so
// that what a fuzzed server sends can only fail the way it could in the
// program. FUZZ_DATA_DIR is the folder of the shipped game data tables.

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "session/GameClock.h"
#include "net/CVendraSock.h"
#include "session/GameSession.h"
#include "tests/support/RecordingPages.h"
#include "tests/support/RecordingPanel.h"

#include <cstdlib>
#include <memory>
#include <optional>

class FuzzSession {
public:
    FuzzSession() { Renew(); }

    // The tables are read once: every run only reads them, as the engines do.
    static const CDataConfig& ShippedData()
    {
        static CDataConfig data;
        static const int loaded = data.LoadAll(FUZZ_DATA_DIR);
        if (loaded != 0)
            std::abort();
        return data;
    }

    // A new session for a new connection, keeping the stores seen, as the
    // engine does on a reload.
    GameSession& Renew()
    {
        session.reset();
        session.emplace(SessionContext{ShippedData(), settings, clock, gameClock, socket, panel, pages, panel});
        session->ShareScenes(scenes_);
        return *session;
    }

    ManualClock clock;
    GameClock gameClock{clock, clock.NowSeconds()};
    AccountSettings settings;
    RecordingPanel panel;
    RecordingPages pages;
    // Never opened: requests are framed and go nowhere.
    CVendraSock socket;
    std::optional<GameSession> session;

private:
    std::shared_ptr<SceneStore> scenes_ = std::make_shared<SceneStore>();
};

#pragma once
// A game session with nothing around it: no game data, the default
// settings, a manual clock, a connection never opened (requests are framed
// and go nowhere) and a recording panel. Pages and connection may be the
// test's own.

#include "tests/support/RecordingPanel.h"

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "net/CVendraSock.h"
#include "session/GameClock.h"
#include "session/GameSession.h"

class LoneSession {
public:
    explicit LoneSession(IAccountPages* pages = nullptr, CSocketComm* connection = nullptr)
        : session(SessionContext{data, settings, clock, gameClock, connection != nullptr ? *connection : socket,
              panel, pages != nullptr ? *pages : noPages, panel})
    {
    }

    const CDataConfig data;
    AccountSettings settings;
    ManualClock clock;
    GameClock gameClock{clock, clock.NowSeconds()};
    CVendraSock socket;
    RecordingPanel panel;
    NoAccountPages noPages;
    GameSession session;
};

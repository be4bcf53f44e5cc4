#pragma once
// A GameSession with everything around it recorded: log lines, page
// updates, statistics, pauses and every request it sends (through a real
// connection to a peer on loopback).

#include "session/AccountPages.h"
#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "session/GameClock.h"
#include "session/GameSession.h"
#include "net/CVendraSock.h"
#include "tests/support/Deliver.h"
#include "tests/support/RecordingPages.h"
#include "tests/support/RecordingPanel.h"

#include <MsePacket.pb.h>

#include <map>
#include <string>
#include <vector>

// Also records the statistics line, the pauses and, for each log line, how
// many requests had been sent when it was written.
class HandlerPanel : public RecordingPanel {
public:
    void AppendLog(const std::string& text) override;
    void ShowStats(const WelcomeStats& stats) override { lastStats = stats; ++statsShown; }
    void ToggleScan() override { ++toggles; }

    const GameSession* session = nullptr;
    std::vector<int> requestLengthAtLine;
    WelcomeStats lastStats;
    int statsShown = 0;
    int toggles = 0;
};

struct SentRequest {
    int command = 0;
    std::string body;
};

// The listening end of the game connection, on 127.0.0.1.
class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    uint16_t Port() const { return port_; }
    void Accept();
    // The requests that arrived since the last call, whole packets only.
    std::vector<SentRequest> TakeRequests();

private:
    int listener_ = -1;
    int peer_ = -1;
    uint16_t port_ = 0;
    std::string pending_;
};

class HandlerHarness {
public:
    HandlerHarness();
    ~HandlerHarness();

    // Encoded body of fixtures/<fixture>.txtpb.
    static std::string Fixture(const std::string& fixture);
    // Dispatches body under the command of message; returns the result.
    int Dispatch(const std::string& message, const std::string& body);
    // Names of the requests sent since the last call.
    std::vector<std::string> SentNames();
    std::vector<SentRequest> Sent();
    // Forgets the lines, page updates, statistics, pauses, events and
    // requests that setting a case up through the routes left.
    void ForgetSetup();

    ManualClock clock;
    GameClock gameClock{clock, clock.NowSeconds()};
    CDataConfig data;
    AccountSettings settings;
    HandlerPanel panel;
    RecordingPages pages;
    GameSession session{SessionContext{data, settings, clock, gameClock, connection_, panel, pages, panel}};

private:
    LoopbackPeer peer_;
    CVendraSock connection_;
};

// Setting a case up through the session's routes, as the server and the
// round would.

// The store of fixture MseMapInfo.store2 (index 2): a decoration, a level-3
// fruit shelf "s1" holding 10 apples and an empty level-5 shelf "s2".
void InStore2(HandlerHarness& h);
// A store with nothing in it, by index.
void InStore(HandlerHarness& h, int32_t index);
void BagHolds(HandlerHarness& h, int32_t typeId, int32_t count);
SetGood Restock(const char* shelf, int32_t type, int32_t num);
// The restock requests the session is to have sent, in order.
void RestocksSent(HandlerHarness& h, const std::vector<SetGood>& requests);
// A group of seven customers welcomed (with no route to walk, its plan goes
// no further, which is all the welcome's answer needs).
void SevenGuestsWelcomed(HandlerHarness& h);

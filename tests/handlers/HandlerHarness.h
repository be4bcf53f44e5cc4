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

#pragma once
// A GameSession wired to a test game server on loopback, with the rules'
// fixture data, an account's settings and a manual clock: a rule runs on
// the test thread and its requests are read back from the server.

#include "../engine/ScriptedGamePeer.h"
#include "../support/RecordingPanel.h"
#include "RequestCommands.h"

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "session/GameClock.h"
#include "model/CDataConfig.h"
#include "session/GameSession.h"
#include "net/CVendraSock.h"

#include <MsePacket.pb.h>

#include <vector>


class RuleSession {
public:
    static constexpr int64_t kStartSeconds = 1'300'000'000;

    RuleSession();
    ~RuleSession();

    // Every request of this command sent so far, decoded.
    template <typename Message>
    std::vector<Message> Sent(int command)
    {
        std::vector<Message> messages;
        for (const ScriptedGamePeer::Request& request : SentBodies(command)) {
            Message& message = messages.emplace_back();
            message.ParseFromString(request.body);
        }
        return messages;
    }
    size_t SentCount(int command) { return SentBodies(command).size(); }

    ManualClock clock{kStartSeconds * 1000};
    GameClock gameClock{clock, kStartSeconds};
    CDataConfig data;
    AccountSettings settings;
    RecordingPanel panel;
    NoAccountPages pages;
    ScriptedGamePeer peer;
    CVendraSock socket;
    GameSession session{SessionContext{data, settings, clock, gameClock, socket, panel, pages, panel}};

private:
    // Requests of a command, after every request sent before has arrived.
    std::vector<ScriptedGamePeer::Request> SentBodies(int command);
    size_t heartbeats_ = 0;
};

#pragma once
// A GameSession wired to a test game server on loopback, in the rules'
// world: the round runs on the test thread and its requests are read back
// from the server.

#include "../engine/ScriptedGamePeer.h"
#include "RuleWorld.h"

#include "net/CVendraSock.h"
#include "session/GameSession.h"

#include <MsePacket.pb.h>

#include <vector>

class RuleSession : public RuleWorld {
public:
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

    ScriptedGamePeer peer;
    CVendraSock socket;
    GameSession session{SessionContext{data, settings, clock, gameClock, socket, panel, pages, panel}};

private:
    // Requests of a command, after every request sent before has arrived.
    std::vector<ScriptedGamePeer::Request> SentBodies(int command);
    size_t heartbeats_ = 0;
};

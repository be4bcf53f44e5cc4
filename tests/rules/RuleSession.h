#pragma once
// A GameSession wired to a test game server on loopback, with the rules'
// fixture data, an account's settings and a manual clock: a rule runs on
// the test thread and its requests are read back from the server.

#include "../engine/ScriptedGamePeer.h"
#include "../support/RecordingPanel.h"

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "session/GameClock.h"
#include "model/CDataConfig.h"
#include "session/GameSession.h"
#include "net/CVendraSock.h"

#include <MsePacket.pb.h>

#include <vector>

namespace command {
constexpr int kMceActivetyGuest = 1024;
constexpr int kMceBuyGood = 1033;
constexpr int kMceEndGroupBuyingEx = 1041;
constexpr int kMceHeartbeat = 1051;
constexpr int kMcePopUp = 1070;
constexpr int kMceSelectMap = 1076;
constexpr int kMceSetGood = 1079;
constexpr int kMceShelfLevelUp = 1082;
constexpr int kMceStartGroupBuying = 1086;
constexpr int kMceVist = 1095;
} // namespace command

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

    // Adds a shelf (or any map item) to the current store.
    ItemOnMap& AddShelf(const std::string& id, int32_t propid, int32_t x, int32_t y, int32_t direction,
                        int32_t goodsid, int32_t goodscount);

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

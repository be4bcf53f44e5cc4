#pragma once
// The rules without a session, in the rules' world: the state they read,
// their log and a sink that keeps every request they send, in order.

#include "RuleWorld.h"

#include "base/LogChannel.h"
#include "model/GameState.h"
#include "session/RequestSink.h"
#include "session/Restock.h"
#include "session/RuleContext.h"
#include "session/TimedEvents.h"
#include "session/Tycoon.h"
#include "session/Upgrade.h"
#include "session/Welcome.h"

#include <MsePacket.pb.h>

#include <string>
#include <vector>

class RecordingRequests : public IRequestSink {
public:
    struct Request {
        int command;
        std::string body;
    };

    int SendCommand(int command, const uint8_t* body, int length) override;
    int SendMessage(int command, const google::protobuf::MessageLite& request) override;

    std::vector<Request> sent;
};

class RuleRig : public RuleWorld {
public:
    // Every request of this command sent so far, decoded.
    template <typename Message>
    std::vector<Message> Sent(int command) const
    {
        std::vector<Message> messages;
        for (const RecordingRequests::Request& request : requests.sent) {
            if (request.command == command)
                messages.emplace_back().ParseFromString(request.body);
        }
        return messages;
    }

    // Adds a shelf (or any map item) to the current store.
    ItemOnMap& AddShelf(const std::string& id, int32_t propid, int32_t x, int32_t y, int32_t direction,
                        int32_t goodsid, int32_t goodscount);

    GameState state;
    LogChannel log{&panel};
    RecordingRequests requests;
    TimedEvents timed{clock, pages};
    RuleContext context{data, settings, gameClock, state, log, requests};
    WelcomeRule welcome{context, timed};
    RestockRule restock{context};
    UpgradeRule upgrade{context};
    TycoonRule tycoons{context};
};

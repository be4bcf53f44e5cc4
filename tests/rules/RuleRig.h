#pragma once
// One rule's world without a session: the rules' fixture data, an account's
// settings, a manual clock, the state the rules read and a sink that keeps
// every request they send, in order.

#include "../support/RecordingPanel.h"
#include "RequestCommands.h"

#include "base/Clock.h"
#include "base/LogChannel.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "model/GameState.h"
#include "session/AccountPages.h"
#include "session/GameClock.h"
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

class RuleRig {
public:
    static constexpr int64_t kStartSeconds = 1'300'000'000;

    RuleRig();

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

    ManualClock clock{kStartSeconds * 1000};
    GameClock gameClock{clock, kStartSeconds};
    CDataConfig data;
    AccountSettings settings;
    RecordingPanel panel;
    NoAccountPages pages;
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

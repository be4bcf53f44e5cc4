// Routing of received packets: server messages to their handlers, the
// client commands of the sent requests to their send operations.

#include "session/GameSession.h"

#include <string_view>

namespace {

using Handler = int (GameSession::*)(const uint8_t* body, int length);

struct Route {
    const char* name;
    Handler handler;
};

const Route kServerRoutes[] = {
    {"MseActivetyGuest", &GameSession::OnMseActivetyGuest},
    {"MseAddAchievement", &GameSession::OnMseAddAchievement},
    {"MseAddGuests", &GameSession::OnMseAddGuests},
    {"MseAuthState", &GameSession::OnMseAuthState},
    {"MseBagInfo", &GameSession::OnMseBagInfo},
    {"MseBuyGood", &GameSession::OnMseBuyGood},
    {"MseEndGroupBuying", &GameSession::OnMseEndGroupBuying},
    {"MseFreshShelf", &GameSession::OnMseFreshShelf},
    {"MseFriendBusInfo", &GameSession::OnMseFriendBusInfo},
    {"MseFriendList", &GameSession::OnMseFriendList},
    {"MseGiftPacketList", &GameSession::OnMseGiftPacketList},
    {"MseGusetBoxInfo", &GameSession::OnMseGusetBoxInfo},
    {"MseHelpFriendFake", &GameSession::OnMseHelpFriendFake},
    {"MseLimit", &GameSession::OnMseLimit},
    {"MseMapDetail", &GameSession::OnMseMapDetail},
    {"MseMapInfo", &GameSession::OnMseMapInfo},
    {"MseOption", &GameSession::OnMseOption},
    {"MsePathFind", &GameSession::OnMsePathFind},
    {"MsePlayerInfo", &GameSession::OnMsePlayerInfo},
    {"MsePopUp", &GameSession::OnMsePopUp},
    {"MsePriceList", &GameSession::OnMsePriceList},
    {"MseRecentlyConsumeActions", &GameSession::OnMseRecentlyConsumeActions},
    {"MseSelectMap", &GameSession::OnMseSelectMap},
    {"MseSetGood", &GameSession::OnMseSetGood},
    {"MseShelfLevelUp", &GameSession::OnMseShelfLevelUp},
    {"MseShelfLevelUpList", &GameSession::OnMseShelfLevelUpList},
    {"MseSpecialGuest", &GameSession::OnMseSpecialGuest},
    {"MseStartGroupBuying", &GameSession::OnMseStartGroupBuying},
    {"MseTodayPickCount", &GameSession::OnMseTodayPickCount},
    {"MseUnLockInfo", &GameSession::OnMseUnLockInfo},
    {"MseVisit", &GameSession::OnMseVisit},
    {"MseWheelInfo", &GameSession::OnMseWheelInfo},
    {"MseFriendPointInfo", &GameSession::OnMseFriendPointInfo},
    {"MseIdleBossOnMapInfo", &GameSession::OnMseIdleBossOnMapInfo},
    {"MseIdleBossReward", &GameSession::OnMseIdleBossReward},
};

// The only requests ever sent. Dispatching one of their commands sends it.
struct SentRequest {
    std::string_view name;
    bool bodiless;
};

constexpr SentRequest kSentRequests[] = {
    {"MceActivetyGuest", false}, {"MceBuyGood", false}, {"MceEndGroupBuyingEx", false},
    {"MceHeartbeat", false}, {"MceHelpFriendFake", false}, {"MceInit", true},
    {"MceMapDetail", true}, {"McePopUp", false}, {"MceSelectMap", false},
    {"MceSetGood", false}, {"MceShelfLevelUp", false}, {"MceStartGroupBuying", false},
    {"MceVist", false}, {"MceIdleBossReward", false},
};

constexpr int kDispatchSpan = CommandTable::kFirstClientCommand + CommandTable::kClientCount
                              - CommandTable::kFirstServerCommand;

// Handler by command - first server command; null where a message has none.
const std::array<Handler, CommandTable::kServerCount>& ServerHandlers()
{
    static const auto handlers = [] {
        std::array<Handler, CommandTable::kServerCount> table{};
        const CommandTable commands;
        for (const Route& route : kServerRoutes)
            table[static_cast<size_t>(commands.Find(route.name) - CommandTable::kFirstServerCommand)] =
                route.handler;
        return table;
    }();
    return handlers;
}

const SentRequest* FindSentRequest(const char* name)
{
    for (const SentRequest& request : kSentRequests) {
        if (request.name == name)
            return &request;
    }
    return nullptr;
}

} // namespace

int GameSession::DispatchCommand(int command, const uint8_t* body, int length)
{
    const unsigned offset = static_cast<unsigned>(command - CommandTable::kFirstServerCommand);
    if (offset >= static_cast<unsigned>(kDispatchSpan))
        return 0;
    if (command >= CommandTable::kFirstClientCommand)
        return ForwardRequest(command, body, length);
    if (offset >= static_cast<unsigned>(CommandTable::kServerCount))
        return 0;
    // A store switch answer only counts while the round waits for it.
    if (std::string_view(CommandTable::NameOf(command)) == "MseSelectMap" && round_step != kStepAwaitSelectMap)
        return 0;
    const Handler handler = ServerHandlers()[offset];
    return handler != nullptr ? (this->*handler)(body, length) : 0;
}

int GameSession::ForwardRequest(int command, const uint8_t* body, int length)
{
    const char* name = CommandTable::NameOf(command);
    const SentRequest* request = name != nullptr ? FindSentRequest(name) : nullptr;
    if (request == nullptr)
        return 0;
    if (request->bodiless)
        return SendCommand(name, nullptr, 0);
    return SendCommand(name, body, length);
}

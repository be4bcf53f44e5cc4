// Routing of received packets: server messages through one table, built
// once for the process, that decodes each body and hands the message to its
// handler; the client commands of the sent requests to their send
// operations.

#include "session/GameSession.h"
#include "session/HandlerSupport.h"

#include <MsePacket.pb.h>

namespace {

using RouteRun = int (*)(GameSession& session, const uint8_t* body, int length, const char* failureText);

struct Route {
    int command = 0;
    RouteRun run = nullptr;
    // Replaces the common "解析…信息失败！" when the body does not decode.
    const char* failureText = nullptr;
    // The answer only counts while the round waits in this step (a late or
    // stray one is dropped unread); 0: always.
    int awaitedStep = 0;
};

// A message the round does not use: a body that does not decode is still
// reported.
template <typename Message>
int DecodeOnly(GameSession& session, const uint8_t* body, int length, const char* failureText)
{
    Message message;
    return DecodeBody(session, message, body, length, failureText) ? 0 : -1;
}

template <typename Message, auto Handler>
int Decoded(GameSession& session, const uint8_t* body, int length, const char* failureText)
{
    Message message;
    if (!DecodeBody(session, message, body, length, failureText))
        return -1;
    return (session.*Handler)(message);
}

// Decoded straight into a member of the session's state: a failure leaves
// it empty or partly filled, and its handler, which marks it received, does
// not run.
template <auto State, auto Member, auto Handler>
int InPlace(GameSession& session, const uint8_t* body, int length, const char* failureText)
{
    if (!DecodeBody(session, (session.*State).*Member, body, length, failureText))
        return -1;
    return (session.*Handler)();
}

// The message's arrival is all the handler needs; its body is not read.
template <auto Handler>
int Unread(GameSession& session, const uint8_t*, int, const char*)
{
    return (session.*Handler)();
}

// The request types that dispatching a client command sends.
struct SentRequest {
    int command;
    bool bodiless;
};

constexpr SentRequest kSentRequests[] = {
    {kRequestCommand<MceActivetyGuest>, false}, {kRequestCommand<MceBuyGood>, false},
    {kRequestCommand<MceEndGroupBuyingEx>, false}, {kRequestCommand<MceHeartbeat>, false},
    {kRequestCommand<MceHelpFriendFake>, false}, {kRequestCommand<MceInit>, true},
    {kRequestCommand<MceMapDetail>, true}, {kRequestCommand<McePopUp>, false},
    {kRequestCommand<MceSelectMap>, false}, {kRequestCommand<MceSetGood>, false},
    {kRequestCommand<MceShelfLevelUp>, false}, {kRequestCommand<MceStartGroupBuying>, false},
    {kRequestCommand<MceVist>, false}, {kRequestCommand<MceIdleBossReward>, false},
};

constexpr int kDispatchSpan = CommandTable::kFirstClientCommand + CommandTable::kClientCount
                              - CommandTable::kFirstServerCommand;

} // namespace

struct GameSession::ServerRoutes {
    using Table = std::array<Route, CommandTable::kServerCount>;

    // By command - first server command; an unrouted message has no run.
    static const Table& ByCommand()
    {
#define VENDRA_ROUTE(Message, run, ...) Route{CommandTable::Find(#Message), run, __VA_ARGS__}
#define VENDRA_DECODED(Message, ...) VENDRA_ROUTE(Message, (&Decoded<Message, &GameSession::On##Message>), __VA_ARGS__)
#define VENDRA_DECODE_ONLY(Message, ...) VENDRA_ROUTE(Message, &DecodeOnly<Message>, __VA_ARGS__)
        static constexpr Route kRoutes[] = {
            VENDRA_DECODED(MseActivetyGuest),
            VENDRA_DECODE_ONLY(MseAddAchievement),
            VENDRA_DECODED(MseAddGuests),
            VENDRA_ROUTE(MseAuthState, &Unread<&GameSession::OnMseAuthState>),
            VENDRA_DECODED(MseBagInfo),
            VENDRA_DECODED(MseBuyGood),
            VENDRA_DECODED(MseEndGroupBuying, nullptr, kStepAwaitWelcomeEnd),
            VENDRA_DECODED(MseFreshShelf),
            VENDRA_DECODE_ONLY(MseFriendBusInfo),
            VENDRA_DECODED(MseFriendList),
            VENDRA_DECODE_ONLY(MseGiftPacketList),
            VENDRA_DECODE_ONLY(MseGusetBoxInfo),
            VENDRA_DECODED(MseHelpFriendFake),
            VENDRA_DECODE_ONLY(MseLimit),
            VENDRA_DECODED(MseMapDetail),
            VENDRA_ROUTE(MseMapInfo, (&InPlace<&GameSession::state_, &GameState::scene, &GameSession::OnMseMapInfo>),
                "解析场景信息失败！"),
            VENDRA_DECODE_ONLY(MseOption, "解析Option失败！"),
            VENDRA_DECODED(MsePathFind),
            VENDRA_ROUTE(MsePlayerInfo, (&InPlace<&GameSession::state_, &GameState::player, &GameSession::OnMsePlayerInfo>),
                "解析用户信息失败！"),
            VENDRA_DECODED(MsePopUp),
            VENDRA_ROUTE(MsePriceList, (&InPlace<&GameSession::state_, &GameState::prices, &GameSession::OnMsePriceList>)),
            VENDRA_DECODE_ONLY(MseRecentlyConsumeActions),
            VENDRA_ROUTE(MseSelectMap, &Unread<&GameSession::OnMseSelectMap>, nullptr, kStepAwaitSelectMap),
            VENDRA_DECODED(MseSetGood),
            VENDRA_DECODED(MseShelfLevelUp),
            VENDRA_DECODED(MseShelfLevelUpList),
            VENDRA_DECODE_ONLY(MseSpecialGuest),
            VENDRA_DECODED(MseStartGroupBuying),
            VENDRA_DECODE_ONLY(MseTodayPickCount),
            VENDRA_DECODED(MseUnLockInfo),
            VENDRA_DECODED(MseVisit),
            VENDRA_DECODE_ONLY(MseWheelInfo, "解析WheelInfo失败！"),
            VENDRA_DECODED(MseFriendPointInfo),
            VENDRA_DECODED(MseIdleBossOnMapInfo),
            VENDRA_DECODED(MseIdleBossReward),
        };
#undef VENDRA_DECODE_ONLY
#undef VENDRA_DECODED
#undef VENDRA_ROUTE
        static constexpr Table kTable = [] {
            Table table{};
            for (const Route& route : kRoutes)
                table[static_cast<size_t>(route.command - CommandTable::kFirstServerCommand)] = route;
            return table;
        }();
        return kTable;
    }
};

int GameSession::DispatchCommand(int command, const uint8_t* body, int length)
{
    const unsigned offset = static_cast<unsigned>(command - CommandTable::kFirstServerCommand);
    if (offset >= static_cast<unsigned>(kDispatchSpan))
        return 0;
    if (command >= CommandTable::kFirstClientCommand)
        return ForwardRequest(command, body, length);
    if (offset >= static_cast<unsigned>(CommandTable::kServerCount))
        return 0;
    const Route& route = ServerRoutes::ByCommand()[offset];
    if (route.run == nullptr || (route.awaitedStep != 0 && round_.Current() != route.awaitedStep))
        return 0;
    return route.run(*this, body, length, route.failureText);
}

int GameSession::ForwardRequest(int command, const uint8_t* body, int length)
{
    for (const SentRequest& request : kSentRequests) {
        if (request.command == command)
            return request.bodiless ? SendCommand(command, nullptr, 0) : SendCommand(command, body, length);
    }
    return 0;
}

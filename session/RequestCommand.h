#pragma once
// The command each request type goes out under, fixed at compile time: a
// type that is not listed here cannot be sent, and a listed name that the
// command table does not know fails the build.

#include "net/CommandTable.h"

class MceActivetyGuest;
class MceBuyGood;
class MceEndGroupBuyingEx;
class MceHeartbeat;
class MceHelpFriendFake;
class MceIdleBossReward;
class MceInit;
class MceMapDetail;
class McePopUp;
class MceSelectMap;
class MceSetGood;
class MceShelfLevelUp;
class MceStartGroupBuying;
class MceVist;

template <typename Request>
struct RequestCommand;

#define VENDRA_REQUEST_COMMAND(Type)                                              \
    template <>                                                                   \
    struct RequestCommand<Type> {                                                 \
        static constexpr int value = CommandTable::Find(#Type);                   \
        static_assert(value >= CommandTable::kFirstClientCommand, #Type " is no request"); \
    }

VENDRA_REQUEST_COMMAND(MceActivetyGuest);
VENDRA_REQUEST_COMMAND(MceBuyGood);
VENDRA_REQUEST_COMMAND(MceEndGroupBuyingEx);
VENDRA_REQUEST_COMMAND(MceHeartbeat);
VENDRA_REQUEST_COMMAND(MceHelpFriendFake);
VENDRA_REQUEST_COMMAND(MceIdleBossReward);
VENDRA_REQUEST_COMMAND(MceInit);
VENDRA_REQUEST_COMMAND(MceMapDetail);
VENDRA_REQUEST_COMMAND(McePopUp);
VENDRA_REQUEST_COMMAND(MceSelectMap);
VENDRA_REQUEST_COMMAND(MceSetGood);
VENDRA_REQUEST_COMMAND(MceShelfLevelUp);
VENDRA_REQUEST_COMMAND(MceStartGroupBuying);
VENDRA_REQUEST_COMMAND(MceVist);

#undef VENDRA_REQUEST_COMMAND

template <typename Request>
inline constexpr int kRequestCommand = RequestCommand<Request>::value;

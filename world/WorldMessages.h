#pragma once
// The server messages that show an account's state, built from the world's
// model, and the packet body form they travel in.

#include "world/WorldAccount.h"
#include "world/WorldCatalog.h"
#include "world/WorldCommands.h"

#include "MsePacket.pb.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {

struct Outgoing {
    int command = 0;
    std::string body;
};
using Replies = std::vector<Outgoing>;

// A message under the number of its own name.
template <class Message>
Outgoing Out(const Message& m)
{
    return {CommandOf(Message::descriptor()->name()), m.SerializeAsString()};
}

// Seconds from now until a time, never negative.
int SecondsUntil(int64_t whenMs, int64_t nowMs);
// Beyond 32 bits from level 4635 on.
int64_t ExpForLevel(int level);

MsePlayerInfo PlayerInfo(const WorldAccount& a, int64_t nowMs);
MseBagInfo BagInfo(const WorldAccount& a);
MseMapInfo MapInfo(const WorldAccount& a, const WorldStore& store, int remainHelpTimes);
MseMapDetail MapDetail(const WorldAccount& a, int64_t nowMs);
MsePriceList PriceList(const WorldAccount& a, const WorldCatalog& catalog);
MseUnLockInfo UnLockInfo(const WorldAccount& a, const WorldCatalog& catalog);
MsePathFind PathFind(const WorldStore& store);
MseAddGuests AddGuests(const WorldStore& store, const WorldGroup& group, int64_t nowMs);
MseActivetyGuest TycoonInfo(const WorldAccount& a, int64_t nowMs);
MseShelfLevelUpList WorkerList(const WorldAccount& a, int64_t nowMs);
MseIdleBossOnMapInfo IdleBosses(const WorldAccount& a, int64_t nowMs);
MseFriendPointInfo FriendPoints(const WorldAccount& a, const WorldCatalog& catalog);
// A tycoon welcomed whole: its friendliness and the player's fame rise.
void BefriendTycoon(WorldAccount& a, const WorldTycoon& tycoon);
void FillFriend(const WorldAccount& a, FriendInfoLite* out);
// The friend list in as many messages as it takes to keep each packet within
// what a client reads; the first one says that it is the first.
std::vector<MseFriendList> FriendLists(const std::vector<const WorldAccount*>& friends);

} // namespace world

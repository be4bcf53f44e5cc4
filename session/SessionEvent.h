#pragma once
// What a handled server answer changed in the account's game, reported
// beside its log line to whoever keeps a record of the rounds. Numbers, not
// texts: goods, items and shelves by their game ids, amounts as the server
// gave them.

#include <cstdint>
#include <variant>
#include <vector>

// An item id of the game data and how many of it.
struct ItemCount {
    int32_t id = 0;
    int32_t count = 0;

    bool operator==(const ItemCount&) const = default;
};

// Goods bought into the bag, and the gold they cost by the game data.
struct GoodsBought {
    std::vector<ItemCount> goods;
    int32_t cost = 0;
};

// A shelf restocked with count goods of goods_id.
struct ShelfRestocked {
    int32_t goods_id = 0;
    int32_t count = 0;
    int32_t shelf_level = 0;
};

// A welcome (of a tycoon's group when tycoon) ended, with what it brought:
// the own gains and those counted from elsewhere (friends, comfort).
struct WelcomeEnded {
    int32_t store = -1;
    bool tycoon = false;
    int32_t guests = 0;
    int32_t satisfied = 0;
    int32_t gold = 0;
    int32_t gold_other = 0;
    int32_t exp = 0;
    int32_t exp_other = 0;
    int32_t praise = 0;
    int32_t praise_other = 0;
    std::vector<ItemCount> awards;

    bool Perfect() const { return satisfied == guests; }
};

// A shelf upgraded to the goods record level_up_to, for the gold its old
// level's record asks by the game data.
struct ShelfUpgraded {
    int32_t level_up_to = 0;
    int32_t level = 0;
    int32_t cost = 0;
};

// A friend's store visited, the first time of the day bringing gold and exp.
struct FriendVisited {
    int32_t gold = 0;
    int32_t exp = 0;
};

struct FriendHelped {
    int32_t gold = 0;
    int32_t guests = 0;
};

// The daily gift package taken.
struct GiftTaken {
    int32_t gold = 0;
    std::vector<ItemCount> items;
};

// An idle tycoon's extra reward taken.
struct RewardTaken {
    std::vector<ItemCount> awards;
};

// The player's information came: every round's first answer.
struct PlayerSeen {
    int32_t level = 0;
    int32_t gold = 0;
    int32_t exp = 0;
};

// The round's work is done; the next starts after rescan_minutes.
struct RoundEnded {
    int32_t rescan_minutes = 0;
};

// The round waited too long for the server and starts again.
struct WaitTimedOut {};

using SessionEvent =
    std::variant<GoodsBought, ShelfRestocked, WelcomeEnded, ShelfUpgraded, FriendVisited, FriendHelped, GiftTaken, RewardTaken,
                 PlayerSeen, RoundEnded, WaitTimedOut>;

// Called on the account's strand, in the order the answers were handled.
class ISessionEvents {
public:
    virtual ~ISessionEvents() = default;

    virtual void OnSessionEvent(const SessionEvent& event) = 0;
};

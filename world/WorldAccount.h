#pragma once
// One account of the world's game: the player, the stores with their
// shelves, route and customers, the bag, the tycoons, the upgrade workers
// and the daily counters.

#include "world/WorldCatalog.h"

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace world {

constexpr int kDailyHelpLimit = 10;
constexpr int kMaxStores = 6;

struct AccountSeed {
    uint32_t uin = 0;
    std::string uid;
    std::string name;
    int level = 10;
    int gold = 100000;
    int stores = 1;
    // A player long in the game has met every tycoon; a new one knows only
    // the first of each house.
    bool knowsEveryTycoon = false;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A shelf or a decoration on a store's map.
struct WorldItem {
    std::string id;
    int propid = 0;
    Point pos;
    int direction = 0;
    int goodsid = 0;
    int goodscount = 0;
    std::vector<int> powerups;
};

struct GuestWish {
    int id = 0;
    // Goods kind and count, in the order the customer looks for them.
    std::vector<std::pair<int, int>> needs;
};

struct WorldGroup {
    int groupId = 0;
    bool tycoon = false;
    bool started = false;
    std::vector<GuestWish> guests;
    int packetMax = 0;
    // Reported purchases by packet index, until every packet has come.
    std::map<int, std::string> packets;

    bool Waiting() const { return groupId > 0; }
};

struct WorldStore {
    int index = 0;
    int mapId = 0;
    std::vector<WorldItem> items;
    std::vector<Point> route;
    WorldGroup group;
    WorldGroup tycoonGroup;
    int64_t nextArrivalMs = 0;

    WorldItem* Item(const std::string& id);
};

struct Worker {
    int64_t busyUntilMs = 0;
    std::string shelfId;
};

struct TycoonOffer {
    int curCnt = 0;
    int cntMax = 3;
    int64_t refreshMs = 0;
    std::vector<int> ids;
    std::vector<int> states;
};

struct IdleBoss {
    std::string id;
    int guestIndex = 0;
    int cnt = 0;
    int maxCnt = 3;
    int64_t nextMs = 0;
};

// How well the tycoons know the player: each tycoon welcomed whole raises
// its friendliness and the player's fame among them, level by level.
struct TycoonFriend {
    int value = 0;
    int level = 1;
};

struct TycoonFame {
    int value = 0;
    int level = 1;
    std::map<int, TycoonFriend> friends; // by the tycoon's guest id
};

struct WorldAccount {
    uint32_t uin = 0;
    std::string uid;
    std::string name;
    int level = 1;
    int exp = 0;
    int gold = 0;
    int praise = 0;
    std::vector<WorldStore> stores;
    int shown = 0;
    std::map<int, int> bag;
    TycoonOffer tycoons;
    TycoonFame fame;
    std::vector<Worker> workers;
    std::vector<IdleBoss> idleBosses;
    int64_t day = -1;
    int helpsToday = 0;
    bool giftTaken = false;
    std::set<std::string> visitedToday;
    std::string lastVisited;
    std::mt19937 rng;

    WorldStore& Shown() { return stores[static_cast<size_t>(shown)]; }
    bool HasFreeWorker(int64_t nowMs) const;
};

// A new account with its stores laid out for its level.
WorldAccount MakeAccount(const AccountSeed& seed, const WorldCatalog& catalog);

} // namespace world

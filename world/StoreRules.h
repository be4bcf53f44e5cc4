#pragma once
// The rules of an account's own stores: buying goods, restocking shelves,
// upgrading shelves, and customer groups and tycoons from their arrival to
// the judged welcome.

#include "world/Figures.h"
#include "world/WorldAccount.h"
#include "world/WorldCatalog.h"
#include "world/WorldMessages.h"

namespace world {

// Seconds between a welcomed group and the next one in the same store.
constexpr int kGroupIntervalSeconds = 120;
constexpr int kTycoonRefreshSeconds = 3600;

struct RuleContext {
    const WorldCatalog& catalog;
    int64_t nowMs;
    Figures& figures;
    int& nextGroupId;
};

class StoreRules {
public:
    StoreRules(WorldAccount& account, RuleContext context) : a_(account), c_(context) {}

    void BuyGood(const MceBuyGood& m, Replies& out);
    void SetGood(const MceSetGood& m, Replies& out);
    void ShelfLevelUp(const MceShelfLevelUp& m, Replies& out);
    void WelcomeTycoon(const MceActivetyGuest& m, Replies& out);
    void StartGroupBuying(const MceStartGroupBuying& m, Replies& out);
    void EndGroupBuying(const MceEndGroupBuyingEx& m, Replies& out);

    // A new customer group for a store whose door is free.
    void NewGroup(WorldStore& store);
    // A fresh choice of tycoons.
    void NewTycoons();
    // Experience, praise and gold earned, with the levels they bring.
    void Gain(int exp, int praise, int gold);

private:
    int SetOne(const ::SetGood& action);
    WorldStore* StoreOfGroup(int groupId, WorldGroup** group);
    std::vector<std::pair<int, int>> RandomNeeds(const WorldStore& store, int count, int most);
    void Finish(WorldStore& store, WorldGroup& group, Replies& out);

    WorldAccount& a_;
    RuleContext c_;
};

} // namespace world

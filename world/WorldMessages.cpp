/*
 * Turns accounts, stores and the catalogue into the protobuf messages a client is shown, each
 * built afresh and returned by value. Deadlines are kept as absolute milliseconds and leave here
 * as whole seconds still to go, counted by SecondsUntil from the caller's nowMs, so messages built
 * with one nowMs agree with each other. BefriendTycoon is the one function here that changes an
 * account; FriendPoints then reports the levels it raised, against the same limits. FriendLists is
 * the one that may spread its content over several messages.
 */
#include "world/WorldMessages.h"

#include "base/Int32.h"

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>

namespace world {

// Rounds up, so 0 appears only once the time is reached: 1 ms left gives (1 + 999) / 1000 = 1, and
// 1001 ms gives 2.
int SecondsUntil(int64_t whenMs, int64_t nowMs)
{
    return whenMs <= nowMs ? 0 : static_cast<int>((whenMs - nowMs + 999) / 1000);
}

int64_t ExpForLevel(int level)
{
    // The 64-bit factor stands first so that both multiplications run in 64 bits; level 4635
    // already gives 2,148,322,500, past the largest int.
    return int64_t{100} * level * level;
}

MsePlayerInfo PlayerInfo(const WorldAccount& a, int64_t nowMs)
{
    MsePlayerInfo m;
    m.set_name(a.name);
    m.set_level(a.level);
    m.set_exp(a.exp);
    // The goal shown is the next level's: at level 9 it is 100 * 10 * 10 = 10000. From level 4634
    // on that no longer fits 32 bits, hence the clamp.
    m.set_expmax(Clamp32(ExpForLevel(a.level + 1)));
    m.set_money(a.gold);
    m.set_totalmoney(a.gold);
    m.set_publicpraise(a.praise);
    m.set_mapcnt(static_cast<int>(a.stores.size()));
    // Follows the gift and not a login time, so it stays true in each answer until giftTaken is
    // set.
    m.set_firstlogintoday(!a.giftTaken);
    m.set_time(std::to_string(nowMs / 1000));
    m.set_canchangemap(a.stores.size() > 1);
    return m;
}

MseBagInfo BagInfo(const WorldAccount& a)
{
    MseBagInfo m;
    // Counts pieces, not kinds: 3 of one goods and 4 of another use 7.
    int used = 0;
    for (const auto& [id, count] : a.bag) {
        BagItem* item = m.add_goods();
        item->set_typeid_(id);
        item->set_count(count);
        used += count;
    }
    m.set_money(a.gold);
    m.set_usedsize(used);
    return m;
}

MseMapInfo MapInfo(const WorldAccount& a, const WorldStore& store, int remainHelpTimes)
{
    MseMapInfo m;
    m.set_mapid(store.mapId);
    m.set_mapindex(store.index);
    // The number of the account's stores, not of the items in this one.
    m.set_totalmapsize(static_cast<int>(a.stores.size()));
    m.set_remainhelptimes(remainHelpTimes);
    for (const WorldItem& it : store.items) {
        ItemOnMap* item = m.add_items();
        item->set_id(it.id);
        item->set_propid(it.propid);
        item->set_posx(it.pos.x);
        item->set_posy(it.pos.y);
        item->set_direction(it.direction);
        item->set_goodsid(it.goodsid);
        item->set_goodscount(it.goodscount);
        // Only items with power-ups get an entry, tied to its item by the same id.
        if (!it.powerups.empty()) {
            ShelfPowerUp* p = m.add_powerup();
            p->set_id(it.id);
            for (int pu : it.powerups)
                p->add_items(pu);
        }
    }
    return m;
}

MseMapDetail MapDetail(const WorldAccount& a, int64_t nowMs)
{
    MseMapDetail m;
    for (const Worker& w : a.workers) {
        // A worker whose time is exactly nowMs is already done. WorkerList draws the line at the
        // same place, so both messages show the same workers as busy, and a listed wait is at
        // least 1 second.
        if (w.busyUntilMs <= nowMs)
            continue;
        ItemDetail* d = m.add_levelupitems();
        d->set_id(w.shelfId);
        d->set_waittime(SecondsUntil(w.busyUntilMs, nowMs));
    }
    return m;
}

MsePriceList PriceList(const WorldAccount& a, const WorldCatalog& catalog)
{
    MsePriceList m;
    for (const WorldGoods* g : catalog.AllGoods()) {
        PriceItem* p = m.add_prices();
        p->set_typeid_(g->id);
        p->set_price(g->price);
        p->set_sellprice(g->sellprice);
        // Goods with an unlock level of 0 or less stay locked at every level. Others open on
        // reaching it: with unlockLvl 5 they are locked at level 4 and free at level 5.
        p->set_islock(g->unlockLvl <= 0 || g->unlockLvl > a.level);
    }
    return m;
}

// One customer type per goods kind; a type is unlocked once the player's
// level allows some goods of its kind.
MseUnLockInfo UnLockInfo(const WorldAccount& a, const WorldCatalog& catalog)
{
    MseUnLockInfo m;
    for (const WorldStore& s : a.stores) {
        GuestUnlockList* list = m.add_guestlist();
        list->set_mapid(s.mapId);
        // Only the player's level decides, so each store gets the same list. The kind's number
        // serves both as the guest style and as the one type that guest needs.
        for (int kind = 0; kind < kGoodsKinds; ++kind) {
            GuestUnLockInfo* info = list->add_guestinfo();
            info->set_gueststyle(kind);
            info->add_needtype(kind);
            info->set_unlocktype(catalog.KindUnlocked(kind, a.level) ? 1 : 0);
        }
    }
    // Needs an account with at least one store, since front() on an empty list is undefined.
    m.set_defaultmapid(a.stores.front().mapId);
    return m;
}

MsePathFind PathFind(const WorldStore& store)
{
    MsePathFind m;
    PathInfo* path = m.add_path();
    // AddGuests sends its guests along this same path id; the two must change together.
    path->set_pathid(1);
    for (const Point& p : store.route) {
        RouteInfo* r = path->add_route();
        r->set_posx(p.x);
        r->set_posy(p.y);
    }
    return m;
}

MseAddGuests AddGuests(const WorldStore& store, const WorldGroup& group, int64_t nowMs)
{
    MseAddGuests m;
    m.set_groupid(group.groupId);
    // A waiting group sends 0 here and a totalgroup of 1 below; otherwise the time to the store's
    // next arrival goes out with a totalgroup of 0.
    m.set_nexttime(group.Waiting() ? 0 : SecondsUntil(store.nextArrivalMs, nowMs));
    m.set_specialflag(group.tycoon ? 1 : 0);
    for (const GuestWish& g : group.guests) {
        GuestInfo* info = m.add_guest();
        info->set_id(g.id);
        info->set_pathid(1);
        for (const auto& [kind, num] : g.needs) {
            NeedItem* need = info->add_needitem();
            need->set_goodstype(kind);
            need->set_goodsnum(num);
        }
    }
    m.set_totalgroup(group.Waiting() ? 1 : 0);
    m.set_totalguestcnt(static_cast<int>(group.guests.size()));
    return m;
}

MseActivetyGuest TycoonInfo(const WorldAccount& a, int64_t nowMs)
{
    MseActivetyGuest m;
    m.set_curcnt(a.tycoons.curCnt);
    m.set_cntmax(a.tycoons.cntMax);
    m.set_freshtime(std::to_string(SecondsUntil(a.tycoons.refreshMs, nowMs)));
    // The two repeated fields pair up by position, so states must hold an entry for each id.
    for (size_t i = 0; i < a.tycoons.ids.size(); ++i) {
        m.add_randguest(a.tycoons.ids[i]);
        m.add_randgueststate(a.tycoons.states[i]);
    }
    return m;
}

// Lists idle workers too, with an empty id and an end time of 0, where MapDetail leaves them out;
// totalsize minus usedsize is the number of idle ones.
MseShelfLevelUpList WorkerList(const WorldAccount& a, int64_t nowMs)
{
    MseShelfLevelUpList m;
    m.set_totalsize(static_cast<int>(a.workers.size()));
    int used = 0;
    for (const Worker& w : a.workers) {
        ShelfLevelUpDetail* d = m.add_details();
        d->set_open(true);
        const bool busy = w.busyUntilMs > nowMs;
        used += busy ? 1 : 0;
        d->set_id(busy ? w.shelfId : "");
        d->set_endtime(busy ? SecondsUntil(w.busyUntilMs, nowMs) : 0);
    }
    m.set_usedsize(used);
    return m;
}

MseIdleBossOnMapInfo IdleBosses(const WorldAccount& a, int64_t nowMs)
{
    MseIdleBossOnMapInfo m;
    for (const IdleBoss& b : a.idleBosses) {
        IdleBossOnMap* out = m.add_boss();
        out->set_id(b.id);
        out->set_guestindex(b.guestIndex);
        out->set_cnt(b.cnt);
        out->set_maxcnt(b.maxCnt);
        out->set_nexttime(SecondsUntil(b.nextMs, nowMs));
    }
    return m;
}

void FillFriend(const WorldAccount& a, FriendInfoLite* out)
{
    out->set_uid(a.uid);
    out->set_nickname(a.name);
    out->set_level(static_cast<uint32_t>(a.level));
    out->set_exp(a.exp);
    out->set_canpick(true);
}

std::vector<MseFriendList> FriendLists(const std::vector<const WorldAccount*>& friends)
{
    // A client reads the packet length as a signed 16-bit number, and the
    // length counts 6 header bytes besides the body.
    constexpr size_t kMaxBody = 32767 - 6;
    // Starts with one empty list, so that a player without friends still gets a message marked as
    // the first.
    std::vector<MseFriendList> lists(1);
    lists.back().set_type(1);
    lists.back().set_firstpakcet(true);
    // The running total begins with the list's own fields, which also count towards the body.
    // Adding each entry's cost to it avoids measuring the whole list again for every friend.
    size_t size = lists.back().ByteSizeLong();
    for (const WorldAccount* f : friends) {
        FriendInfoLite info;
        FillFriend(*f, &info);
        const size_t bytes = info.ByteSizeLong();
        // The entry's field key, its length and itself.
        const size_t cost = 1 + google::protobuf::io::CodedOutputStream::VarintSize64(bytes) + bytes;
        // With 32750 bytes so far, an entry costing 42 would make 32792, over the limit of 32761,
        // and opens a new list. An entry too big by itself still goes into an empty list, so no
        // list is left empty before it.
        if (lists.back().friendlist_size() > 0 && size + cost > kMaxBody) {
            lists.emplace_back().set_type(1);
            lists.back().set_firstpakcet(false);
            size = lists.back().ByteSizeLong();
        }
        *lists.back().add_friendlist() = std::move(info);
        size += cost;
    }
    return lists;
}

} // namespace world

namespace world {

namespace {

constexpr int kFriendLevels = 5;
constexpr int kFameLevels = 10;
// Item ids under which FriendPoints lists a visit's gold and experience.
constexpr int kGoldReward = 21000000;
constexpr int kExpReward = 21000003;
// A house's tycoons from this star level on are its great ones.
constexpr int kSuperStars = 3;

// Points needed to leave a level, not a sum over all levels: from level 1 to level 5 it takes 10 +
// 20 + 30 + 40 = 100.
int FriendlinessMax(int level)
{
    return 10 * level;
}

int FameMax(int level)
{
    return 100 * level;
}

// Adds to a value that fills up level by level, and stays full at the top.
void Raise(int& value, int& level, int by, int levels, int (*max)(int))
{
    // What is left over carries on, and one raise may pass several levels. Fame 95 at level 1
    // raised by 30 makes 125, which turns into level 2 with 25.
    value += by;
    while (level < levels && value >= max(level)) {
        value -= max(level);
        ++level;
    }
    // Matters only at the top level, as the loop leaves less than the maximum below it:
    // friendliness 50 at level 5 raised by 1 is cut back to 50.
    value = std::min(value, max(level));
}

} // namespace

MseFriendPointInfo FriendPoints(const WorldAccount& a, const WorldCatalog& catalog)
{
    MseFriendPointInfo m;
    m.set_famousvalue(a.fame.value);
    m.set_famouslvl(a.fame.level);
    m.set_maxfamousvalue(FameMax(a.fame.level));
    m.set_maxfamouslvl(kFameLevels);
    for (const auto& [id, known] : a.fame.friends) {
        // A friend whose id the catalogue does not know is left out of the message but stays in
        // the account.
        const WorldTycoon* tycoon = catalog.Tycoon(id);
        if (tycoon == nullptr)
            continue;
        BossFriendInfo* info = tycoon->slv >= kSuperStars ? m.add_superguestinfo() : m.add_commonguestinfo();
        info->set_guestid(id);
        info->set_curvalue(known.value);
        info->set_maxvalue(FriendlinessMax(known.level));
        info->set_curlvl(known.level);
        info->set_maxlvl(kFriendLevels);
        // A visit of a better friend pays more and lasts longer.
        AwardItem* gold = info->add_award();
        gold->set_itemid(kGoldReward);
        // Divides before it multiplies, so the remainder is dropped first: money 1234 at level 3
        // pays 123 * 3 = 369.
        gold->set_itemnum(tycoon->money / 10 * known.level);
        AwardItem* exp = info->add_award();
        exp->set_itemid(kExpReward);
        exp->set_itemnum(tycoon->exp / 10 * known.level);
        info->set_lasttime(3600 * known.level);
        info->set_awardtimes(known.level);
    }
    return m;
}

void BefriendTycoon(WorldAccount& a, const WorldTycoon& tycoon)
{
    // The first welcome creates the entry.
    TycoonFriend& known = a.fame.friends[tycoon.aid];
    Raise(known.value, known.level, 1, kFriendLevels, FriendlinessMax);
    // Fame grows with the stars, 30 for a tycoon of 3, and goes on growing when the friendliness
    // is already full.
    Raise(a.fame.value, a.fame.level, 10 * tycoon.slv, kFameLevels, FameMax);
}

} // namespace world

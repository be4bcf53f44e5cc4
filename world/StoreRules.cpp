/*
 * Applies the player's store actions to the account and appends the answers to the reply list,
 * with the checks ahead of the changes. A customer group passes through several methods: NewGroup
 * or WelcomeTycoon creates it, StartGroupBuying opens an ordinary one, EndGroupBuying collects its
 * report packets, and Finish judges them, pays out through Gain and clears the group. StoreOfGroup
 * finds only groups that are waiting and started, so a report for an unopened group is refused.
 * Random choices draw on the account's own generator, and all times come from the context's clock
 * value in milliseconds.
 */
#include "world/StoreRules.h"

#include "world/Welcome.h"

#include "base/Int32.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace world {
namespace {

// Result codes of the answers; 0 is success.
enum Refusal {
    kNoSuchThing = 1,
    kNoGold = 2,
    kNotInBag = 3,
    kNoRoom = 4,
    kBadAmount = 5,
    kWrongKind = 6,
};

// Success is 1 here, not 0 as in the refusal codes above, so the two sets cannot share a check.
enum ShelfLevelUpResult { kLevelUpDone = 1, kLevelUpBadShelf = 2, kLevelUpNoWorker = 3, kLevelUpNoGold = 4 };

// Sent in the err field of the group answers; a success leaves that field unset.
enum GroupBuyingError { kGroupBadId = 3, kGroupNoPath = 4, kGroupAlreadyOpen = 5, kGroupOther = 6 };

// Bounds one action, not the whole request, whose total is limited by the gold at hand.
constexpr int kMaxBuyPerAction = 100000;
constexpr int kMaxWelcomePackets = 64;
constexpr int kExpPerGuest = 5;
constexpr int kTycoonNeeds = 2;
constexpr int kOfferedTycoons = 3;

} // namespace

// All or nothing: the loop only adds up cost and amounts, and gold and bag change after every
// action has passed. An empty request is refused as a bad amount.
void StoreRules::BuyGood(const MceBuyGood& m, Replies& out)
{
    std::map<int, int> bought;
    // 64 bits, because one action alone can pass the 32-bit range: 100000 pieces at a price of
    // 50000 cost 5000000000.
    int64_t cost = 0;
    int error = m.actions_size() == 0 ? kBadAmount : 0;
    for (const ::BuyGood& b : m.actions()) {
        const WorldGoods* g = c_.catalog.Goods(b.typeid_());
        if (!g || g->type != kGoodsRecord || g->unlockLvl <= 0 || g->unlockLvl > a_.level)
            error = kNoSuchThing;
        else if (b.num() <= 0 || b.num() > kMaxBuyPerAction)
            error = kBadAmount;
        if (error)
            break;
        cost += int64_t{g->price} * b.num();
        // Merges repeated goods, so two actions of 10 and 5 for the same id give one changed item
        // of 15.
        bought[g->id] += b.num();
    }
    if (!error && cost > a_.gold)
        error = kNoGold;
    MseBuyGood r;
    r.set_succ(error == 0);
    if (error) {
        r.set_error(error);
    } else {
        // The narrowing loses nothing, since the cost was found to be no more than the gold, which
        // is an int.
        a_.gold -= static_cast<int>(cost);
        for (const auto& [id, n] : bought) {
            a_.bag[id] += n;
            BagItem* item = r.add_changeditems();
            item->set_typeid_(id);
            // The answer carries the amount added, not the new total in the bag.
            item->set_count(n);
        }
    }
    r.set_money(a_.gold);
    out.push_back(Out(r));
}

// Moves goods from the bag to a shelf of the shown store and returns 0 or a refusal code. Every
// check comes before the first change, so a refused action leaves shelf and bag as they were.
int StoreRules::SetOne(const ::SetGood& action)
{
    WorldItem* shelf = a_.Shown().Item(action.shelfid());
    const WorldGoods* prop = shelf ? c_.catalog.Goods(shelf->propid) : nullptr;
    if (!prop || prop->type != kShelfRecord)
        return kNoSuchThing;
    const WorldGoods* goods = c_.catalog.Goods(action.typeid_());
    if (!goods || goods->type != kGoodsRecord || goods->goodstype != prop->goodstype)
        return kWrongKind;
    const int n = action.num();
    if (n <= 0)
        return kBadAmount;
    const auto inBag = a_.bag.find(goods->id);
    if (inBag == a_.bag.end() || inBag->second < n)
        return kNotInBag;
    // Stock of the same goods is topped up, other goods replace it. With room for 40 and 10 on the
    // shelf, 15 more of the same make 25, while 15 of another kind of goods send the 10 back to
    // the bag and leave 15.
    const bool same = shelf->goodsid == goods->id;
    if ((same ? shelf->goodscount : 0) + n > prop->maxCount)
        return kNoRoom;
    // Must run before goodsid is overwritten, or the old stock would be credited to the new goods.
    // The bag may gain an entry here; inBag stays valid because inserting into a std::map keeps
    // its iterators.
    if (!same && shelf->goodsid != 0 && shelf->goodscount > 0)
        a_.bag[shelf->goodsid] += shelf->goodscount;
    inBag->second -= n;
    shelf->goodscount = (same ? shelf->goodscount : 0) + n;
    shelf->goodsid = goods->id;
    return 0;
}

// Runs the actions in order on the live shelves and bag, so each one sees what those before it
// left. The first refusal skips the rest and supplies the error code.
void StoreRules::SetGood(const MceSetGood& m, Replies& out)
{
    int error = m.actions_size() == 0 ? kBadAmount : 0;
    for (const ::SetGood& action : m.actions())
        if (!error)
            error = SetOne(action);
    MseSetGood r;
    r.set_succ(error == 0);
    if (error)
        r.set_error(error);
    out.push_back(Out(r));
}

// Swaps the shelf's prop for the next one in its upgrade chain and ties up a worker. The client
// must name exactly that next prop, and a shelf at the end of the chain (levelupid 0) is refused.
void StoreRules::ShelfLevelUp(const MceShelfLevelUp& m, Replies& out)
{
    MseShelfLevelUp r;
    r.set_id(m.id());
    WorldItem* shelf = a_.Shown().Item(m.id());
    const WorldGoods* prop = shelf ? c_.catalog.Goods(shelf->propid) : nullptr;
    // True when a worker is still engaged on this very shelf; another free worker does not help
    // then.
    const bool busy = std::any_of(a_.workers.begin(), a_.workers.end(),
                                  [&](const Worker& w) { return w.shelfId == m.id() && w.busyUntilMs > c_.nowMs; });
    if (!prop || prop->type != kShelfRecord || prop->levelupid == 0 || m.levelupto() != prop->levelupid
        || !c_.catalog.Goods(prop->levelupid)) {
        r.set_returnresult(kLevelUpBadShelf);
    } else if (busy || !a_.HasFreeWorker(c_.nowMs)) {
        r.set_returnresult(kLevelUpNoWorker);
    } else if (a_.gold < prop->costMoney) {
        r.set_returnresult(kLevelUpNoGold);
    } else {
        // Finds one for certain, as HasFreeWorker applied the same test with the same time just
        // above.
        auto worker = std::find_if(a_.workers.begin(), a_.workers.end(),
                                   [&](const Worker& w) { return w.busyUntilMs <= c_.nowMs; });
        // costTime is in seconds: 90 keeps the worker busy for 90000 ms. The shelf itself takes
        // its new prop at once.
        worker->busyUntilMs = c_.nowMs + int64_t{prop->costTime} * 1000;
        worker->shelfId = shelf->id;
        a_.gold -= prop->costMoney;
        // From here prop still points to the old record, so the wait time below is that of the
        // upgrade just paid for.
        shelf->propid = prop->levelupid;
        r.set_returnresult(kLevelUpDone);
        r.set_waittime(prop->costTime);
        r.set_levelupto(shelf->propid);
    }
    out.push_back(Out(r));
}

// Picks up to count different kinds that the store has shelves for and gives each a random amount.
// Fewer shelf kinds mean fewer needs, and a store without shelves yields none.
std::vector<std::pair<int, int>> StoreRules::RandomNeeds(const WorldStore& store, int count, int most)
{
    // Kinds on offer in the store, each with the most one shelf hands out at a time.
    std::map<int, int> offered;
    for (const WorldItem& item : store.items) {
        const WorldGoods* prop = c_.catalog.Goods(item.propid);
        if (prop && prop->type == kShelfRecord)
            offered[prop->goodstype] = std::max(1, prop->hurtPer);
    }
    std::vector<std::pair<int, int>> kinds(offered.begin(), offered.end());
    std::shuffle(kinds.begin(), kinds.end(), a_.rng);
    // The minimum keeps resize from growing the list with made-up kinds of 0.
    kinds.resize(std::min(kinds.size(), static_cast<size_t>(count)));
    // Replaces the cap by an amount from 1 to the smaller of most and cap: with most 3 and cap 5,
    // the remainder is 0 to 2 and the need 1 to 3. The cap is at least 1, so the modulus is never
    // 0 for the positive limits passed here.
    for (auto& [kind, cap] : kinds)
        cap = 1 + static_cast<int>(a_.rng() % static_cast<unsigned>(std::min(most, cap)));
    return kinds;
}

void StoreRules::NewGroup(WorldStore& store)
{
    WorldGroup group;
    group.groupId = ++c_.nextGroupId;
    // Two to four guests, numbered from 1, each wanting one or two kinds with at most 3 pieces of
    // a kind.
    const int guests = 2 + static_cast<int>(a_.rng() % 3);
    for (int i = 1; i <= guests; ++i)
        group.guests.push_back({i, RandomNeeds(store, 1 + static_cast<int>(a_.rng() % 2), 3)});
    store.group = std::move(group);
}

void StoreRules::NewTycoons()
{
    // A shuffled copy of the catalog's ids cut to three gives a choice without repeats.
    std::vector<int> ids = c_.catalog.TycoonIds();
    std::shuffle(ids.begin(), ids.end(), a_.rng);
    ids.resize(std::min(ids.size(), static_cast<size_t>(kOfferedTycoons)));
    a_.tycoons.ids = ids;
    // Runs parallel to ids; 0 marks a tycoon still open to a welcome, and WelcomeTycoon sets 1.
    a_.tycoons.states.assign(ids.size(), 0);
    a_.tycoons.refreshMs = c_.nowMs + int64_t{kTycoonRefreshSeconds} * 1000;
}

// Puts an offered tycoon into the shown store's second group slot, beside the ordinary group, and
// uses up one of the remaining welcomes.
void StoreRules::WelcomeTycoon(const MceActivetyGuest& m, Replies& out)
{
    TycoonOffer& t = a_.tycoons;
    WorldStore& store = a_.Shown();
    const int pos = m.pos();
    // Position and id must agree, so a request made from an older offer does not welcome whoever
    // now holds that place.
    const bool offered = pos >= 0 && pos < static_cast<int>(t.ids.size()) && t.ids[static_cast<size_t>(pos)] == m.guestindex()
        && t.states[static_cast<size_t>(pos)] == 0 && c_.catalog.Tycoon(m.guestindex());
    MseStartGroupBuying r;
    r.set_time(static_cast<int>(c_.nowMs / 1000));
    r.set_specialflag(1);
    if (store.route.empty()) {
        r.set_err(kGroupNoPath);
    } else if (t.curCnt <= 0 || !offered || store.tycoonGroup.Waiting()) {
        r.set_err(kGroupOther);
    } else {
        t.states[static_cast<size_t>(pos)] = 1;
        --t.curCnt;
        WorldGroup& g = store.tycoonGroup;
        g = {};
        g.groupId = ++c_.nextGroupId;
        g.tycoon = true;
        // Opened at once: a tycoon group needs no StartGroupBuying, and StoreOfGroup skips groups
        // that are not started.
        g.started = true;
        g.guests.push_back({m.guestindex(), RandomNeeds(store, kTycoonNeeds, 5)});
        r.add_groupbuyid(g.groupId);
        out.push_back(Out(AddGuests(store, g, c_.nowMs)));
    }
    out.push_back(Out(r));
}

// Opens the ordinary group of the shown store. The request's time and ids are echoed whatever the
// outcome, and exactly one id is accepted.
void StoreRules::StartGroupBuying(const MceStartGroupBuying& m, Replies& out)
{
    WorldStore& store = a_.Shown();
    WorldGroup& g = store.group;
    MseStartGroupBuying r;
    r.set_time(m.time());
    r.mutable_groupbuyid()->CopyFrom(m.groupbuyid());
    if (store.route.empty())
        r.set_err(kGroupNoPath);
    else if (m.groupbuyid_size() != 1 || !g.Waiting() || m.groupbuyid(0) != g.groupId)
        r.set_err(kGroupBadId);
    else if (g.started)
        r.set_err(kGroupAlreadyOpen);
    else
        g.started = true;
    out.push_back(Out(r));
}

// Looks through all stores, not just the shown one, so a group can still be ended after another
// store is shown. The pointers lead into the account and hold only while its store list is
// unchanged.
WorldStore* StoreRules::StoreOfGroup(int groupId, WorldGroup** group)
{
    for (WorldStore& s : a_.stores)
        for (WorldGroup* g : {&s.group, &s.tycoonGroup})
            if (g->Waiting() && g->started && g->groupId == groupId) {
                *group = g;
                return &s;
            }
    return nullptr;
}

// Gathers a report that may come in several packets and settles the group when the last is in. An
// accepted packet that leaves others outstanding gets no answer.
void StoreRules::EndGroupBuying(const MceEndGroupBuyingEx& m, Replies& out)
{
    WorldGroup* group = nullptr;
    WorldStore* store = StoreOfGroup(m.groupbuyid(), &group);
    if (!store) {
        MseEndGroupBuying r;
        r.set_err(kGroupBadId);
        out.push_back(Out(r));
        return;
    }
    const int max = m.packetmax();
    const int index = m.packetindex();
    // packetMax 0 means no packet has been taken yet; after the first, later ones must state the
    // same total. A repeated index counts as a misfit too.
    const bool fits = max >= 1 && max <= kMaxWelcomePackets && (group->packetMax == 0 || group->packetMax == max)
        && index >= 0 && index < max && !group->packets.count(index)
        && (!m.has_packetsize() || m.packetsize() == m.actionset_size());
    if (!fits) {
        // A report that does not add up counts no purchase at all.
        group->packets.clear();
        Finish(*store, *group, out);
        return;
    }
    group->packetMax = max;
    group->packets[index] = m.SerializeAsString();
    // Indexes are distinct and below max, so reaching max entries means none is missing, whatever
    // order they came in.
    if (static_cast<int>(group->packets.size()) == max)
        Finish(*store, *group, out);
}

void StoreRules::Gain(int exp, int praise, int gold)
{
    // A gain stops at the top of the message field instead of wrapping
    // round to a debt.
    a_.exp = Clamp32(int64_t{a_.exp} + exp);
    a_.praise = Clamp32(int64_t{a_.praise} + praise);
    a_.gold = Clamp32(int64_t{a_.gold} + gold);
    // A loop, because one large gain can bring several levels.
    while (a_.exp >= ExpForLevel(a_.level + 1))
        ++a_.level;
}

// Settles a group: judges the packets, books the rewards, answers and empties the slot.
void StoreRules::Finish(WorldStore& store, WorldGroup& group, Replies& out)
{
    std::vector<ActionSet> actions;
    // The map yields packets by index, not by arrival, which gives purchases with equal times a
    // fixed order.
    for (const auto& [index, bytes] : group.packets) {
        MceEndGroupBuyingEx packet;
        packet.ParseFromString(bytes);
        actions.insert(actions.end(), packet.actionset().begin(), packet.actionset().end());
    }
    const WelcomeVerdict v = JudgeWelcome(store, group, std::move(actions), c_.catalog);
    // With 2 of 3 guests satisfied this gives 10 experience and 2 praise; with all 3 it gives 15
    // and 4.
    int exp = v.satisfied * kExpPerGuest;
    int praise = v.satisfied + (v.Perfect() ? 1 : 0);
    int gold = v.gold;
    // WelcomeTycoon stores the tycoon's id as that of the group's only guest. The record belongs
    // to the catalog, so the pointer outlives the reset of the group below.
    const WorldTycoon* tycoon = group.tycoon ? c_.catalog.Tycoon(group.guests.front().id) : nullptr;
    if (tycoon && v.Perfect()) {
        exp += tycoon->exp;
        praise += tycoon->pup;
        gold += tycoon->money;
        BefriendTycoon(a_, *tycoon);
    }
    Gain(exp, praise, gold);
    c_.figures.Welcome(a_.uin, v.Perfect(), group.tycoon, {gold, exp, praise});

    MseEndGroupBuying r;
    r.set_time(static_cast<int>(c_.nowMs / 1000));
    r.set_guestfeel(v.satisfied);
    r.set_addgold(gold);
    r.set_addexp(exp);
    r.set_addpublicpraise(praise);
    r.set_totalgold(a_.gold);
    r.set_exp(a_.exp);
    r.set_level(a_.level);
    r.set_publicpraise(a_.praise);
    r.set_specialflag(group.tycoon ? 1 : 0);
    out.push_back(Out(r));

    // Kept because the reset clears the flag; the reset also makes a second report for the same id
    // fail.
    const bool wasTycoon = group.tycoon;
    group = {};
    if (wasTycoon) {
        out.push_back(Out(TycoonInfo(a_, c_.nowMs)));
    } else {
        store.nextArrivalMs = c_.nowMs + int64_t{kGroupIntervalSeconds} * 1000;
    }
    if (&store == &a_.Shown())
        out.push_back(Out(AddGuests(store, store.group, c_.nowMs)));
    // The friendliness that the tycoon's visit raised.
    if (tycoon && v.Perfect())
        out.push_back(Out(FriendPoints(a_, c_.catalog)));
}

} // namespace world

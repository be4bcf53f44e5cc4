/*
 * Keeps all accounts of the simulated server and answers client requests against them. A request
 * comes in through Handle, which takes the lock, fixes the time for the whole call, rolls the
 * account into a new day if needed and then runs the handler for its command. Handlers append
 * replies to a list, and changes to stores, gold or experience go through a StoreRules object made
 * for the account. Tick does the timed work under the same lock and returns messages for online
 * accounts. The private methods take no lock themselves and rely on the public caller to hold it.
 */
#include "world/WorldGame.h"

#include <algorithm>

namespace world {
namespace {

constexpr int64_t kDayMs = 86'400'000;
// Caps the number of helps a visited map reports as left. Help itself counts against the daily
// limit.
constexpr int kHelpsPerVisit = 3;
constexpr int kHelpType = 2;
constexpr int kHelpGold = 20;
constexpr int kVisitGold = 10;
constexpr int kVisitExp = 2;
// The one pop-up type that pays out the daily gift. Other types get an empty reply.
constexpr int kDailyGiftPopUp = 4;
constexpr int kDailyGiftGold = 500;
constexpr int kDailyGiftGoods = 10;
constexpr int kIdleBossGoods = 5;
constexpr int64_t kIdleBossPauseMs = 3'600'000;

template <class Message>
bool Parse(const std::string& body, Message& m)
{
    return m.ParseFromString(body);
}

// The steady reading comes first: a pause between the two readings then
// puts the world's time ahead of the wall it started on, never behind it
// (on a sped-up clock a pause of a millisecond is minutes of world time).
int64_t WallAtSteadyZero(IClock& clock)
{
    const int64_t steady = clock.SteadyMs();
    return clock.NowMs() - steady;
}

} // namespace

WorldGame::WorldGame(WorldCatalog catalog, IClock& clock, Figures& figures)
    : catalog_(std::move(catalog)), clock_(clock), figures_(figures), wallAtSteadyZero_(WallAtSteadyZero(clock))
{
}

int64_t WorldGame::ServerNowMs() const
{
    // With a wall of 1,000,000 at a steady reading of 5,000 the offset is 995,000, so a steady
    // reading of 6,000 gives 1,001,000 whatever the wall clock says by then.
    return clock_.SteadyMs() + wallAtSteadyZero_;
}

// Set nowMs_ before calling this, since the rules take the current time from it.
StoreRules WorldGame::Rules(WorldAccount& a)
{
    return StoreRules(a, RuleContext{catalog_, nowMs_, figures_, nextGroupId_});
}

void WorldGame::AddAccount(const AccountSeed& seed)
{
    std::lock_guard lock(mutex_);
    nowMs_ = ServerNowMs();
    WorldAccount a = MakeAccount(seed, catalog_);
    for (WorldStore& s : a.stores)
        Rules(a).NewGroup(s);
    Rules(a).NewTycoons();
    NewDay(a, nowMs_);
    const auto previous = accounts_.find(seed.uin);
    // This must run before the account is replaced below, because the old uid is read from the
    // entry about to be overwritten. Without it a re-added account would stay reachable under its
    // former uid.
    IndexUid(seed.uin, previous == accounts_.end() ? std::string() : previous->second.uid, seed.uid);
    // Adding a uin that exists already replaces the whole account, including its progress.
    accounts_.insert_or_assign(seed.uin, std::move(a));
}

bool WorldGame::RegisterSession(uint32_t uin, const std::string& uid, const std::string& secret)
{
    std::lock_guard lock(mutex_);
    const auto it = accounts_.find(uin);
    if (it == accounts_.end() || uid.empty())
        return false;
    // An account has one session at a time: registering again drops the earlier uid and its
    // secret, so the old handshake no longer finds the account.
    std::erase_if(sessions_, [&](const auto& s) { return s.second.first == uin; });
    sessions_[uid] = {uin, secret};
    // The index needs the old uid, so it is updated before the account's own field changes.
    IndexUid(uin, it->second.uid, uid);
    it->second.uid = uid;
    return true;
}

uint32_t WorldGame::Authenticate(const std::string& uid, const std::string& secret, bool* secretOk) const
{
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(uid);
    *secretOk = it != sessions_.end() && it->second.second == secret;
    // The uin comes back even when the secret was wrong. A caller has to test *secretOk as well
    // before it lets the connection in.
    return it == sessions_.end() ? 0 : it->second.first;
}

void WorldGame::SetOnline(uint32_t uin, bool online)
{
    std::lock_guard lock(mutex_);
    online_[uin] = online;
}

const std::map<int, WorldGame::Handler>& WorldGame::Handlers()
{
    // The names must match the command list letter for letter, MceVist included. A name that isn't
    // listed gives -1, and its request would then end in kNotServed.
    static const std::map<int, Handler> handlers = {
        {CommandOf("MceInit"), &WorldGame::Init},
        {CommandOf("MceMapDetail"), &WorldGame::MapDetail},
        {CommandOf("MceHeartbeat"), &WorldGame::Heartbeat},
        {CommandOf("MceSelectMap"), &WorldGame::SelectMap},
        {CommandOf("MceVist"), &WorldGame::Visit},
        {CommandOf("MceHelpFriendFake"), &WorldGame::Help},
        {CommandOf("McePopUp"), &WorldGame::PopUp},
        {CommandOf("MceIdleBossReward"), &WorldGame::IdleBossReward},
        {CommandOf("MceBuyGood"), &WorldGame::StoreRule<MceBuyGood, &StoreRules::BuyGood>},
        {CommandOf("MceSetGood"), &WorldGame::StoreRule<MceSetGood, &StoreRules::SetGood>},
        {CommandOf("MceShelfLevelUp"), &WorldGame::StoreRule<MceShelfLevelUp, &StoreRules::ShelfLevelUp>},
        {CommandOf("MceActivetyGuest"), &WorldGame::StoreRule<MceActivetyGuest, &StoreRules::WelcomeTycoon>},
        {CommandOf("MceStartGroupBuying"), &WorldGame::StoreRule<MceStartGroupBuying, &StoreRules::StartGroupBuying>},
        {CommandOf("MceEndGroupBuyingEx"), &WorldGame::StoreRule<MceEndGroupBuyingEx, &StoreRules::EndGroupBuying>},
    };
    return handlers;
}

int WorldGame::Handle(uint32_t uin, int command, const std::string& body, Replies& out)
{
    std::lock_guard lock(mutex_);
    const auto a = accounts_.find(uin);
    const auto h = Handlers().find(command);
    if (a == accounts_.end() || h == Handlers().end())
        return kNotServed;
    // The time is read once so that everything in this request sees the same moment. The new day
    // comes before the handler, or the first request after midnight would still be held to
    // yesterday's limits.
    nowMs_ = ServerNowMs();
    NewDay(a->second, nowMs_);
    return (this->*(h->second))(a->second, body, out);
}

// Adapts a StoreRules method to the handler signature: it parses the body as Request and passes
// the message on. The result 0 tells just that the body could be read, as the rule itself returns
// nothing.
template <class Request, void (StoreRules::*Rule)(const Request&, Replies&)>
int WorldGame::StoreRule(WorldAccount& a, const std::string& body, Replies& out)
{
    Request m;
    if (!Parse(body, m))
        return kBadBody;
    StoreRules rules = Rules(a);
    (rules.*Rule)(m, out);
    return 0;
}

void WorldGame::NewDay(WorldAccount& a, int64_t nowMs)
{
    // Whole division numbers the days: 86,399,999 ms is still day 0 and 86,400,000 ms is day 1.
    const int64_t day = nowMs / kDayMs;
    if (day == a.day)
        return;
    a.day = day;
    a.helpsToday = 0;
    a.giftTaken = false;
    a.visitedToday.clear();
    a.tycoons.curCnt = a.tycoons.cntMax;
    // Only the count is restored. A pause in nextMs carries on past midnight, so a boss rewarded
    // at 23:30 is due again at 00:30.
    for (IdleBoss& b : a.idleBosses)
        b.cnt = b.maxCnt;
}

// Sends the full picture of the store in a.shown, so callers set that first. The 0 given to
// MapInfo is the number of helps left, which has no use in the account's own store.
void WorldGame::StoreView(WorldAccount& a, Replies& out)
{
    WorldStore& s = a.Shown();
    out.push_back(Out(MapInfo(a, s, 0)));
    out.push_back(Out(PriceList(a, catalog_)));
    out.push_back(Out(PathFind(s)));
    out.push_back(Out(AddGuests(s, s.group, nowMs_)));
    out.push_back(Out(TycoonInfo(a, nowMs_)));
}

int WorldGame::Init(WorldAccount& a, const std::string& body, Replies& out)
{
    MceInit m;
    if (!Parse(body, m))
        return kBadBody;
    // A new connection starts in the last store; a welcome left open by the
    // previous connection is called off and its customers wait again.
    a.shown = static_cast<int>(a.stores.size()) - 1;
    // Help needs a visit made on this connection, so the last host is forgotten.
    a.lastVisited.clear();
    for (WorldStore& s : a.stores) {
        s.group.started = false;
        s.group.packets.clear();
        s.group.packetMax = 0;
        s.tycoonGroup = {};
    }
    // These pointers lead into accounts_. They stay valid because the lock is held and nothing
    // here adds or removes an account.
    const std::vector<const WorldAccount*> friends = FriendsOf(a);
    MsePlayerInfo player = PlayerInfo(a, nowMs_);
    player.set_friendcnt(static_cast<int>(friends.size()));
    out.push_back(Out(player));
    out.push_back(Out(BagInfo(a)));
    StoreView(a, out);
    out.push_back(Out(UnLockInfo(a, catalog_)));
    for (const MseFriendList& list : FriendLists(friends))
        out.push_back(Out(list));
    out.push_back(Out(FriendPoints(a, catalog_)));
    out.push_back(Out(WorkerList(a, nowMs_)));
    out.push_back(Out(IdleBosses(a, nowMs_)));
    return 0;
}

std::vector<const WorldAccount*> WorldGame::FriendsOf(const WorldAccount& a) const
{
    std::vector<const WorldAccount*> friends;
    const size_t others = accounts_.size() - 1;
    // Limiting the count to the other accounts is what lets the loop below end. A lone account has
    // 0 others and gets an empty list.
    const size_t count = friendsPerAccount_ > 0 ? std::min<size_t>(friendsPerAccount_, others) : others;
    auto next = accounts_.upper_bound(a.uin);
    while (friends.size() < count) {
        // Past the highest uin the walk goes on from the lowest. With accounts 10001 to 10005 and
        // two friends each, 10004 gets 10005 and then 10001.
        if (next == accounts_.end())
            next = accounts_.begin();
        if (next->first != a.uin)
            friends.push_back(&next->second);
        ++next;
    }
    return friends;
}

int WorldGame::MapDetail(WorldAccount& a, const std::string& body, Replies& out)
{
    // This request carries no message, so a body of any length is an error.
    if (!body.empty())
        return kBadBody;
    // The world:: prefix is needed because this method's own name hides the free function that
    // builds the message.
    out.push_back(Out(world::MapDetail(a, nowMs_)));
    return 0;
}

// Nothing is sent back. The call still has an effect through Handle, which may start a new day for
// the account.
int WorldGame::Heartbeat(WorldAccount&, const std::string& body, Replies&)
{
    MceHeartbeat m;
    return Parse(body, m) ? 0 : kBadBody;
}

int WorldGame::SelectMap(WorldAccount& a, const std::string& body, Replies& out)
{
    MceSelectMap m;
    if (!Parse(body, m))
        return kBadBody;
    MseSelectMap r;
    r.set_id(m.id());
    r.set_index(m.index());
    // Stores count from 1 in the message and from 0 in a.shown. With three stores, index 3 shows
    // store 2, while 0 and 4 are refused. The id must be the account's own uid.
    const bool ok = m.id() == a.uid && m.index() >= 1 && m.index() <= static_cast<int>(a.stores.size());
    r.set_succ(ok);
    if (!ok)
        r.set_err(1);
    out.push_back(Out(r));
    if (ok) {
        a.shown = m.index() - 1;
        StoreView(a, out);
    }
    return 0;
}

WorldAccount* WorldGame::ByUid(const std::string& uid)
{
    const auto known = uinOfUid_.find(uid);
    if (uid.empty() || known == uinOfUid_.end())
        return nullptr;
    const auto it = accounts_.find(known->second);
    // The account's own uid has the last word, since Edit can change it without touching the
    // index. The pointer may be used only while the lock is held.
    return it != accounts_.end() && it->second.uid == uid ? &it->second : nullptr;
}

void WorldGame::IndexUid(uint32_t uin, const std::string& previous, const std::string& uid)
{
    const auto old = uinOfUid_.find(previous);
    // The old entry goes only if it still belongs to this uin. Another account may have taken that
    // uid since, and erasing it would make that account impossible to visit.
    if (old != uinOfUid_.end() && old->second == uin)
        uinOfUid_.erase(old);
    if (!uid.empty())
        uinOfUid_[uid] = uin;
}

int WorldGame::Visit(WorldAccount& a, const std::string& body, Replies& out)
{
    MceVist m;
    if (!Parse(body, m))
        return kBadBody;
    MseVisit r;
    r.set_visiteduid(m.uid());
    WorldAccount* host = ByUid(m.uid());
    // An unknown host or a visit to oneself gets a reply with just the uid, and leaves the last
    // host unchanged.
    if (host && host != &a) {
        a.lastVisited = m.uid();
        // The insert succeeds once per host and day, so a second visit shows the map again but
        // pays 0 gold and 0 experience.
        const bool first = a.visitedToday.insert(m.uid()).second;
        // With five helps left today the map reports 3, with one left it reports 1, and with none
        // it reports 0.
        const int remain = std::clamp(kDailyHelpLimit - a.helpsToday, 0, kHelpsPerVisit);
        r.set_gold(first ? kVisitGold : 0);
        r.set_exp(first ? kVisitExp : 0);
        *r.mutable_mapinfo() = MapInfo(*host, host->Shown(), remain);
        FillFriend(*host, r.mutable_info());
        // The visitor is paid, not the host. Gain takes experience first and gold last, while the
        // figures take gold first.
        Rules(a).Gain(r.exp(), 0, r.gold());
        figures_.Earned(a.uin, PaidFor::Visit, {r.gold(), r.exp(), 0});
    }
    out.push_back(Out(r));
    return 0;
}

int WorldGame::Help(WorldAccount& a, const std::string& body, Replies& out)
{
    MceHelpFriendFake m;
    if (!Parse(body, m))
        return kBadBody;
    MseHelpFriendFake r;
    r.set_uid(m.uid());
    // Without the test for an empty lastVisited, a request with an empty uid would match an
    // account that has visited nobody.
    if (a.lastVisited.empty() || m.uid() != a.lastVisited || m.helptype() != kHelpType) {
        r.set_succ(false);
        r.set_err(2);
    } else if (a.helpsToday >= kDailyHelpLimit) {
        r.set_succ(false);
        r.set_err(1);
        r.set_showfulltips(true);
    } else {
        // Counted before the reply is filled, so the remaining number already includes this help
        // and the last one of the day reports 0 with showfulltips set.
        ++a.helpsToday;
        Rules(a).Gain(0, 0, kHelpGold);
        figures_.Earned(a.uin, PaidFor::Help, {kHelpGold, 0, 0});
        r.set_succ(true);
        r.set_gold(kHelpGold);
        r.set_guestadd(1);
        r.set_remaintime(kDailyHelpLimit - a.helpsToday);
        r.set_showfulltips(a.helpsToday == kDailyHelpLimit);
    }
    out.push_back(Out(r));
    return 0;
}

int WorldGame::PopUp(WorldAccount& a, const std::string& body, Replies& out)
{
    McePopUp m;
    if (!Parse(body, m))
        return kBadBody;
    MsePopUp r;
    // There may be no goods for this level. The gift then consists of the gold alone and still
    // counts as taken for today.
    const WorldGoods* goods = catalog_.BestGoods(0, a.level);
    if (m.poptpye() == kDailyGiftPopUp && !a.giftTaken) {
        a.giftTaken = true;
        Rules(a).Gain(0, 0, kDailyGiftGold);
        figures_.Earned(a.uin, PaidFor::Gift, {kDailyGiftGold, 0, 0});
        r.set_poptpye(kDailyGiftPopUp);
        r.set_gold(kDailyGiftGold);
        if (goods) {
            a.bag[goods->id] += kDailyGiftGoods;
            r.add_itemid(goods->id);
            r.add_itemnum(kDailyGiftGoods);
        }
    }
    out.push_back(Out(r));
    return 0;
}

int WorldGame::IdleBossReward(WorldAccount& a, const std::string& body, Replies& out)
{
    MceIdleBossReward m;
    if (!Parse(body, m))
        return kBadBody;
    MseIdleBossReward r;
    r.set_id(m.id());
    const auto boss = std::find_if(a.idleBosses.begin(), a.idleBosses.end(),
                                   [&](const IdleBoss& b) { return b.id == m.id(); });
    const WorldGoods* goods = catalog_.BestGoods(0, a.level);
    // The test against end() has to come first, because the later ones read through the iterator.
    const bool due = boss != a.idleBosses.end() && boss->cnt > 0 && boss->nextMs <= nowMs_;
    r.set_succ(due ? 1 : 0);
    if (due) {
        --boss->cnt;
        // The pause runs from the moment of collecting, an hour ahead. It and the lowered count
        // apply even when no goods are found to award.
        boss->nextMs = nowMs_ + kIdleBossPauseMs;
        if (goods) {
            a.bag[goods->id] += kIdleBossGoods;
            AwardItem* award = r.add_award();
            award->set_itemid(goods->id);
            award->set_itemnum(kIdleBossGoods);
        }
    }
    out.push_back(Out(r));
    return 0;
}

std::vector<std::pair<uint32_t, Outgoing>> WorldGame::Tick()
{
    std::lock_guard lock(mutex_);
    nowMs_ = ServerNowMs();
    std::vector<std::pair<uint32_t, Outgoing>> pushes;
    for (auto& [uin, a] : accounts_) {
        NewDay(a, nowMs_);
        // An account that was never marked online or offline gets a false entry here and is
        // treated as offline.
        const bool online = online_[uin];
        for (WorldStore& s : a.stores) {
            if (s.group.Waiting() || nowMs_ < s.nextArrivalMs)
                continue;
            // Groups also change for offline accounts and for stores not on screen. Those send
            // nothing now, and StoreView shows the current group when the store is next opened.
            Rules(a).NewGroup(s);
            // A tycoon's welcome holds the client's view of the store's
            // customers until it ends, and its end brings the new group.
            if (online && s.index == a.shown && !s.tycoonGroup.started)
                pushes.emplace_back(uin, Out(AddGuests(s, s.group, nowMs_)));
        }
        if (nowMs_ >= a.tycoons.refreshMs) {
            Rules(a).NewTycoons();
            if (online)
                pushes.emplace_back(uin, Out(TycoonInfo(a, nowMs_)));
        }
    }
    return pushes;
}

// The copy is made while the lock is held, so the caller can read it later without any lock.
std::optional<WorldAccount> WorldGame::Account(uint32_t uin) const
{
    std::lock_guard lock(mutex_);
    const auto it = accounts_.find(uin);
    return it == accounts_.end() ? std::nullopt : std::optional<WorldAccount>(it->second);
}

// An unknown uin is ignored without notice. The callback runs with the mutex held, and that mutex
// isn't recursive, so it must not call methods that lock, such as Account or Handle.
void WorldGame::Edit(uint32_t uin, const std::function<void(WorldAccount&)>& change)
{
    std::lock_guard lock(mutex_);
    const auto it = accounts_.find(uin);
    if (it != accounts_.end())
        change(it->second);
}

} // namespace world

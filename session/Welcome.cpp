// Group buying and guest welcoming: which customer takes what from which
// shelf and when, sent to the server once the customers' walk is over.

#include "session/Welcome.h"

#include "base/LogChannel.h"
#include "model/CDataConfig.h"
#include "model/DisplayNames.h"
#include "model/GameState.h"
#include "session/GameClock.h"
#include "session/HandlerSupport.h"
#include "session/RequestSink.h"
#include "session/ShelfReach.h"
#include "session/TimedEvents.h"

#include <MsePacket.pb.h>

#include <algorithm>
#include <map>

namespace {

// The route times are in milliseconds, as the division by 1000 in WelcomeGuests shows. Customers
// set out this far apart.
constexpr int64_t kGuestSpacing = 1500;
constexpr int64_t kRoutePointTime = 1000;
// Lists of this size or longer are split: 19 purchases travel in one plain packet, 20 in one
// numbered packet, 45 in three of 20, 20 and 5.
constexpr int kActionsPerPacket = 20;
// Caps the delay before the packets go out. A walk ending 9500 ms after the start waits 9 seconds,
// one ending 40000 ms after it waits 15, and an end before the start gives 0.
constexpr int kMaxWaitSeconds = 15;
constexpr int32_t kBuyAction = 1;
// Shelf checks one welcome may make. A real store (tens of customers,
// shelves and route points) needs a few hundred thousand; the bound keeps a
// server that announces absurd sizes from holding the account's thread.
constexpr int64_t kMaxShelfChecks = 2'000'000;
// A real group has a few customers with a few needs each; the log shows
// that many one by one and sums up the rest.
constexpr int kMaxUnmetNeedLines = 50;

// One welcome's purchase computation over the store and its customers.
class PurchasePlan {
public:
    // Pairs each shelf of the scene with its goods record and power-up items once, so the walk
    // needs no lookups. The entries point into scene and data: both must outlive the plan, and the
    // item list must not change size meanwhile. Items with no goods record or of another type are
    // left out.
    PurchasePlan(const CDataConfig& data, MseMapInfo& scene, bool tycoonMode) : tycoonMode_(tycoonMode)
    {
        std::map<std::string, std::vector<int32_t>> powerups;
        for (const ShelfPowerUp& powerup : scene.powerup())
            powerups[powerup.id()].assign(powerup.items().begin(), powerup.items().end());
        for (ItemOnMap& item : *scene.mutable_items()) {
            const GoodsRecord* record = data.FindGoods(item.propid());
            if (record == nullptr || record->type != CDataConfig::kShelfType)
                continue;
            const auto found = powerups.find(item.id());
            shelves_.push_back({&item, record, found == powerups.end() ? std::vector<int32_t>{} : found->second});
        }
    }

    // Walks every customer along the route from t0 on; returns the time the
    // last one is done.
    int64_t Walk(MseAddGuests& customers, const PathInfo& path, int64_t t0)
    {
        int64_t end = t0;
        int64_t g = 0;
        for (GuestInfo& guest : *customers.mutable_guest()) {
            // The first customer sets out at t0 + 1500, the second at t0 + 3000. On a route of
            // three points, with one purchase of sellspeed 2000, the first is done at t0 + 6500.
            int64_t t = t0 + kGuestSpacing * ++g;
            int64_t pointsLeft = path.route_size();
            for (const RouteInfo& point : path.route()) {
                if (Exhausted())
                    break;
                for (NeedItem& need : *guest.mutable_needitem()) {
                    // t goes in by reference: a purchase delays this customer's later purchases
                    // and route points.
                    if (need.goodsnum() > 0)
                        TakeFromShelves(guest.id(), point, need, t);
                }
                t += kRoutePointTime;
                --pointsLeft;
            }
            // Past the bound the customer still walks the rest of the route.
            end = std::max(end, t + kRoutePointTime * pointsLeft);
        }
        return end;
    }

    std::vector<ActionSet>& Purchases() { return purchases_; }
    bool Exhausted() const { return checks_ >= kMaxShelfChecks; }

private:
    struct Shelf {
        ItemOnMap* item;
        const GoodsRecord* record;
        std::vector<int32_t> powerups;
    };

    // Buys from the reachable shelves in scene order until the need is met or the shelves run out.
    // What is left stays in need for the next route point, and at the end for LogUnmetNeeds. In
    // tycoon mode the goods type is not compared, so a shelf of another kind can serve the need.
    void TakeFromShelves(int32_t guestId, const RouteInfo& point, NeedItem& need, int64_t& t)
    {
        for (Shelf& candidate : shelves_) {
            ++checks_;
            ItemOnMap& shelf = *candidate.item;
            const GoodsRecord& record = *candidate.record;
            if (!tycoonMode_ && record.goodstype != need.goodstype())
                continue;
            if (!CanReachShelf(candidate.powerups, record.goodstype, point.posx(), point.posy(), shelf.posx(),
                               shelf.posy(), shelf.direction()))
                continue;
            // A shelf must hold the whole remaining need.
            if (shelf.goodscount() < need.goodsnum())
                continue;
            // The stock covers the need here, so the need and hurt_per decide. A need of 5 with
            // hurt_per 2 takes 2; the next shelf tried must then hold the remaining 3.
            const int32_t taken = std::min({shelf.goodscount(), need.goodsnum(), record.hurt_per});
            // A shelf record without a per-customer amount would yield
            // purchases of nothing.
            if (taken <= 0)
                continue;
            AddPurchase(guestId, point, shelf, record, taken, t);
            t += record.sellspeed;
            // Lowers the stock in the session's own scene, so later customers in the walk find
            // only what is left.
            shelf.set_goodscount(shelf.goodscount() - taken);
            need.set_goodsnum(need.goodsnum() - taken);
            if (need.goodsnum() <= 0)
                return;
        }
    }

    void AddPurchase(int32_t guestId, const RouteInfo& point, const ItemOnMap& shelf, const GoodsRecord& record,
                     int32_t taken, int64_t t)
    {
        ActionSet& action = purchases_.emplace_back();
        action.set_time(static_cast<int32_t>(t));
        action.set_id(guestId);
        action.set_actiontype(kBuyAction);
        action.set_posx(point.posx());
        action.set_posy(point.posy());
        action.set_objectid(shelf.id());
        action.set_goodstype(shelf.goodsid());
        action.set_goodsnum(taken);
        action.set_staytime(record.sellspeed);
    }

    std::vector<Shelf> shelves_;
    const bool tycoonMode_;
    int64_t checks_ = 0;
    std::vector<ActionSet> purchases_;
};

} // namespace

// Starts the group held in customers. WelcomeGuests sets groupid to 0 once its packets are queued,
// so a group already planned is refused here until another MseAddGuests arrives with an id.
int WelcomeRule::StartGroupBuying()
{
    const int32_t group = context_.state.customers.groupid();
    if (group <= 0)
        return -1;
    MceStartGroupBuying request;
    request.set_time(context_.game_clock.Now());
    request.add_groupbuyid(group);
    request.set_accflag(true);
    request.set_lastflag(true);
    context_.requests.SendRequest(request);
    return 0;
}

// Must run before Welcome, which takes this as the welcome's start time and measures the wait from
// it.
void WelcomeRule::MarkStart()
{
    welcome_start_time_ = context_.game_clock.Now();
}

// Stores the group's size first, because Tally later compares the server's guestfeel with it, when
// customers may already hold another group.
int WelcomeRule::Welcome()
{
    group_guest_count_ = context_.state.customers.guest_size();
    return WelcomeGuests(welcome_start_time_, tycoon_mode_ ? 1 : 0);
}

// Plans against the live session state: the walk uses up the customers' needs and the shelves'
// stock in place, follows the first path alone, and starts from the current game time rather than
// welcomeStart.
int WelcomeRule::WelcomeGuests(int32_t welcomeStart, int tycoonMode)
{
    if (context_.state.customers.guest_size() == 0) {
        context_.log.Write("暂时还没有顾客");
        return -1;
    }
    if (context_.state.paths.path_size() == 0) {
        context_.log.Write("【迎宾】还没有顾客的行走路线，无法迎客！");
        return -1;
    }
    PurchasePlan plan(context_.data, context_.state.scene, tycoonMode != 0);
    const int64_t end = plan.Walk(context_.state.customers, context_.state.paths.path(0), context_.game_clock.Now());
    if (plan.Exhausted())
        context_.log.Write("【迎宾】顾客或路线过多，只为部分顾客安排了购买");
    if (tycoonMode == 0)
        LogUnmetNeeds();
    std::vector<ActionSet>& purchases = plan.Purchases();
    // Sorted before splitting so the packets follow one another in time; purchases at the same
    // time keep customer order.
    std::stable_sort(purchases.begin(), purchases.end(),
                     [](const ActionSet& a, const ActionSet& b) { return a.time() < b.time(); });
    // The game clock starts over now and then; a welcome that spans that
    // moment must still wait a sane time.
    const int wait = static_cast<int>(std::clamp<int64_t>((end - welcomeStart) / 1000, 0, kMaxWaitSeconds));

    MceEndGroupBuyingEx request;
    request.set_groupbuyid(context_.state.customers.groupid());
    request.set_quickflag(true);
    request.add_starttime(welcomeStart);
    request.set_packetmax(1);
    request.set_endtime(static_cast<int32_t>(end));
    if (ScheduleEndOfGroupBuying(request, purchases, wait) != 0) {
        context_.log.Write("【迎宾】编码失败！！");
        return -1;
    }
    context_.state.customers.set_groupid(0);
    context_.log.Writef("【迎客中】...等待%d秒", wait);
    return 0;
}

void WelcomeRule::LogUnmetNeeds()
{
    int unmet = 0;
    for (const GuestInfo& guest : context_.state.customers.guest()) {
        for (const NeedItem& need : guest.needitem()) {
            // Counting goes on past the limit, since the summary needs the full number: 60 unmet
            // needs give 50 lines and one more for the other 10.
            if (need.goodsnum() > 0 && ++unmet <= kMaxUnmetNeedLines)
                context_.log.Writef("【顾客%d】还差 %d个【%s】", guest.id(), need.goodsnum(),
                             DisplayNames::GoodsKindName(need.goodstype()).c_str());
        }
    }
    if (unmet > kMaxUnmetNeedLines)
        context_.log.Writef("【迎宾】另有%d项需求未满足", unmet - kMaxUnmetNeedLines);
}

// Queues the packets as timed events instead of sending them. They share one wait and are added in
// index order, which the queue keeps.
int WelcomeRule::ScheduleEndOfGroupBuying(MceEndGroupBuyingEx& request, const std::vector<ActionSet>& purchases,
                                          int wait)
{
    const int total = static_cast<int>(purchases.size());
    const bool split = total >= kActionsPerPacket;
    // Rounds up. Without purchases one packet is still queued, with an empty action set.
    const int packets = split ? (total + kActionsPerPacket - 1) / kActionsPerPacket : 1;
    for (int index = 0; index < packets; ++index) {
        request.clear_actionset();
        const int first = index * kActionsPerPacket;
        const int size = split ? std::min(kActionsPerPacket, total - first) : total;
        for (int i = first; i < first + size; ++i)
            *request.add_actionset() = purchases[static_cast<size_t>(i)];
        if (split) {
            request.set_packetindex(index);
            request.set_packetmax(packets);
            request.set_packetsize(size);
        }
        std::string bytes;
        if (!request.SerializeToString(&bytes))
            return -1;
        timed_.Add(TimedEvent::kEndGroupBuying, bytes, wait, 0);
    }
    return 0;
}

WelcomeEnded WelcomeRule::Tally(const MseEndGroupBuying& result, int32_t store)
{
    std::string line = result.specialflag() == 1 ? "【迎接大亨】完成！" : "【迎宾】完成！";
    ++stats_.welcomes;
    // guestfeel counts the content customers: 10 in a group of 12 leaves 2 dissatisfied and makes
    // the welcome imperfect.
    if (result.guestfeel() == group_guest_count_) {
        line += "完美迎宾！";
        ++stats_.perfect;
    } else {
        line += Format("满意度：%d,有%d个顾客不满意！", result.guestfeel(),
            Wrap32(int64_t{group_guest_count_} - result.guestfeel()));
        // Kept apart from stats_ because it is reset after a pause while the totals run on.
        ++bad_welcomes_;
    }
    context_.log.Write(line);

    const int32_t otherExp = Wrap32(int64_t{result.addexpother()} + result.addexpcomfort());
    context_.log.Write(Format("【口碑 +%d (+%d)】【经验 +%d (+%d)】【金币 +%d (+%d)】", result.addpublicpraise(),
        result.addpublicpraiseother(), result.addexp(), otherExp, result.addgold(), result.addgoldother()));
    if (result.awarditem_size() > 0)
        context_.log.Write("获得" + AwardsText(context_.data, result.awarditem()));

    WelcomeEnded ended{store, result.specialflag() == 1, group_guest_count_, result.guestfeel(),
        result.addgold(), result.addgoldother(), result.addexp(), otherExp, result.addpublicpraise(),
        result.addpublicpraiseother(), AwardCounts(result.awarditem())};

    // Added in 64 bits so that the sum cannot overflow before Wrap32 narrows it.
    stats_.gold = Wrap32(int64_t{stats_.gold} + result.addgold() + result.addgoldother());
    stats_.exp = Wrap32(int64_t{stats_.exp} + result.addexp() + otherExp);
    stats_.praise =
        Wrap32(int64_t{stats_.praise} + result.addpublicpraise() + result.addpublicpraiseother());
    return ended;
}

void WelcomeRule::AddHelpGold(int32_t gold)
{
    stats_.gold = Wrap32(int64_t{stats_.gold} + gold);
}

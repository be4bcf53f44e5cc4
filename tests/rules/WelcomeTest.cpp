// Group buying and guest welcoming: purchase times, shelf choice, packets
// and the wait before the end of the group buying is sent.

#include "RuleRig.h"

#include <gtest/gtest.h>

namespace {

// Needs of goods kind 0 are met from this shelf. A purchase takes at most two units and holds the
// customer for 900 ms, and the expected counts and times below are built on that.
constexpr int32_t kFruitShelf = 10001; // goods kind 0, hurt_per 2, sellspeed 900
constexpr int32_t kApple = 30001;

// Each call adds a path of its own, with its points in walking order. The order matters because a
// purchase's time counts the points passed before it.
void AddRoute(GameState& state, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    PathInfo& path = *state.paths.add_path();
    for (const auto& [x, y] : points) {
        RouteInfo& point = *path.add_route();
        point.set_posx(x);
        point.set_posy(y);
    }
}

// Needs are pairs of goods kind and wanted count. The count kept in the guest is what remains to
// be bought: WelcomeGuests lowers it as it plans purchases.
GuestInfo& AddGuest(GameState& state, int32_t id, const std::vector<std::pair<int32_t, int32_t>>& needs)
{
    GuestInfo& guest = *state.customers.add_guest();
    guest.set_id(id);
    for (const auto& [kind, count] : needs) {
        NeedItem& need = *guest.add_needitem();
        need.set_goodstype(kind);
        need.set_goodsnum(count);
    }
    return guest;
}

// The scheduled MceEndGroupBuyingEx packets, in queue order.
std::vector<MceEndGroupBuyingEx> ScheduledPackets(const RuleRig& rig)
{
    std::vector<MceEndGroupBuyingEx> packets;
    for (const TimedEvent& event : rig.timed.Pending()) {
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a vector.
        EXPECT_EQ(event.type, 1);
        packets.emplace_back().ParseFromString(event.text);
    }
    return packets;
}

// Joins the packets' purchases in queue order, so that a test can index them without regard to how
// they were split into packets.
std::vector<ActionSet> AllActions(const RuleRig& rig)
{
    std::vector<ActionSet> actions;
    for (const MceEndGroupBuyingEx& packet : ScheduledPackets(rig))
        actions.insert(actions.end(), packet.actionset().begin(), packet.actionset().end());
    return actions;
}

TEST(Welcome, CustomersFollowEachOtherAt1500AndAdvanceBySellspeedAndRoutePoints)
{
    RuleRig rig;
    rig.state.customers.set_groupid(77);
    // A fruit shelf at (5, 5) facing 1 is reached from (6, 5), the third point.
    rig.AddShelf("s1", kFruitShelf, 5, 5, 1, kApple, 100);
    AddRoute(rig.state, {{6, 7}, {6, 6}, {6, 5}, {6, 4}});
    for (int32_t id : {11, 12, 13})
        AddGuest(rig.state, id, {{0, 2}, {0, 2}});
    rig.clock.Advance(10'000);
    const int32_t t0 = rig.gameClock.Now();
    // Start lies 500 ms before t0 to tell the two apart: purchase times count from the game
    // clock's t0, while the wait counts from start.
    const int32_t start = t0 - 500;

    ASSERT_EQ(rig.welcome.WelcomeGuests(start, 0), 0);

    const std::vector<ActionSet> actions = AllActions(rig);
    // Three customers with two needs of 2, and one purchase covers a need of 2. Customer 11 buys
    // at 1500 + 2 × 1000 = 3500 and 900 later at 4400; customers 12 and 13 follow 1500 and 3000
    // later.
    ASSERT_EQ(actions.size(), 6u);
    // Customer g buys at t0 + 1500 g + 2 route points, then once more after
    // the shelf's sellspeed.
    const int32_t expectedTimes[] = {t0 + 3500, t0 + 4400, t0 + 5000, t0 + 5900, t0 + 6500, t0 + 7400};
    const int32_t expectedGuests[] = {11, 11, 12, 12, 13, 13};
    for (size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i].time(), expectedTimes[i]) << i;
        EXPECT_EQ(actions[i].id(), expectedGuests[i]) << i;
        EXPECT_EQ(actions[i].actiontype(), 1);
        EXPECT_EQ(actions[i].posx(), 6);
        EXPECT_EQ(actions[i].posy(), 5);
        EXPECT_EQ(actions[i].objectid(), "s1");
        EXPECT_EQ(actions[i].goodstype(), kApple);
        EXPECT_EQ(actions[i].goodsnum(), 2);
        EXPECT_EQ(actions[i].staytime(), 900);
        EXPECT_FALSE(actions[i].has_money());
    }
    const MceEndGroupBuyingEx packet = ScheduledPackets(rig).at(0);
    EXPECT_EQ(packet.groupbuyid(), 77);
    EXPECT_TRUE(packet.quickflag());
    ASSERT_EQ(packet.starttime_size(), 1);
    EXPECT_EQ(packet.starttime(0), start);
    // The last customer leaves after the fourth point: t0 + 4500 + 4 × 1000 + 2 × 900.
    EXPECT_EQ(packet.endtime(), t0 + 10300);
    EXPECT_EQ(packet.packetmax(), 1);
    EXPECT_FALSE(packet.has_packetindex());
    // Wait (end − start) / 1000, whole seconds.
    EXPECT_EQ(rig.timed.Pending().at(0).due_time, RuleWorld::kStartSeconds + 10 + 10);
    // From start to end there are 10300 + 500 = 10800 ms, cut to 10 whole seconds. The panel shows
    // the same wait that the due time adds to the 10 seconds the clock was advanced.
    EXPECT_EQ(rig.panel.Lines().back(), "【迎客中】...等待10秒");
    // Stocks and needs drop at once; the group is welcomed only once.
    EXPECT_EQ(rig.state.scene.items(0).goodscount(), 88);
    // Six purchases of 2 took 12 of the 100 on the shelf. This is the last customer's last need,
    // so the whole plan has been booked by the time WelcomeGuests returns.
    EXPECT_EQ(rig.state.customers.guest(2).needitem(1).goodsnum(), 0);
    EXPECT_EQ(rig.state.customers.groupid(), 0);
    // With the group id back at 0, StartGroupBuying finds no group to start.
    EXPECT_EQ(rig.welcome.StartGroupBuying(), -1);
}

TEST(Welcome, AShelfMustHoldTheWholeRemainingNeedAndHurtPerSplitsIt)
{
    RuleRig rig;
    rig.state.customers.set_groupid(5);
    rig.AddShelf("small", kFruitShelf, 5, 5, 1, kApple, 4);  // front (6, 5)
    rig.AddShelf("large", kFruitShelf, 5, 6, 1, kApple, 10); // front (6, 6)
    // The route passes both shelf fronts twice, which gives "small" a second chance once the need
    // has shrunk from 5 to 3.
    AddRoute(rig.state, {{6, 5}, {6, 6}, {6, 5}, {6, 6}});
    // Neither shelf holds kind 2, so this need stays open and gives the missing-goods line checked
    // below.
    AddGuest(rig.state, 1, {{0, 5}, {2, 1}});

    ASSERT_EQ(rig.welcome.WelcomeGuests(rig.gameClock.Now(), 0), 0);

    struct Taken {
        std::string shelf;
        int32_t count;
    };
    // 5 wanted: "small" (4) is passed over; "large" gives 2 (hurt_per);
    // the remaining 3 fit "small" at the next point, the last one "large".
    const Taken expected[] = {{"large", 2}, {"small", 2}, {"large", 1}};
    const std::vector<ActionSet> actions = AllActions(rig);
    ASSERT_EQ(actions.size(), 3u);
    for (size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i].objectid(), expected[i].shelf) << i;
        EXPECT_EQ(actions[i].goodsnum(), expected[i].count) << i;
    }
    const std::vector<std::string> lines = rig.panel.Lines();
    // One line for the open need and one for the wait. The need of 5 was met in full and logs
    // nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "【顾客1】还差 1个【日用品】");
}

TEST(Welcome, TycoonModeBuysFromEveryShelfAndLogsNoMissingGoods)
{
    RuleRig rig;
    rig.state.customers.set_groupid(5);
    rig.AddShelf("fruit", kFruitShelf, 5, 5, 1, kApple, 10);
    AddRoute(rig.state, {{6, 5}});
    // The only shelf is of kind 0 and these needs are of kinds 3 and 4. Outside tycoon mode they
    // would find no shelf.
    AddGuest(rig.state, 1, {{3, 2}, {4, 9}});

    ASSERT_EQ(rig.welcome.WelcomeGuests(rig.gameClock.Now(), 1), 0);

    ASSERT_EQ(AllActions(rig).size(), 1u);
    EXPECT_EQ(AllActions(rig)[0].objectid(), "fruit");
    // The wait is 1500 for the first customer, 1000 for the single route point and 900 for the
    // purchase: 3400 ms, so 3 seconds. Comparing the whole list also shows that no shortage was
    // logged.
    EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{"【迎客中】...等待3秒"});
}

TEST(Welcome, PurchasesGoOutInPacketsOfTwentyAfterAtMost15Seconds)
{
    struct Case {
        int customers;
        std::vector<int> sizes;
        bool indexed;
    };
    // Twenty is the boundary: a full packet carries its index and size even when it is the only
    // one, while 19 purchases go out without them. 45 purchases split into 20 + 20 + 5.
    const Case cases[] = {{45, {20, 20, 5}, true}, {20, {20}, true}, {19, {19}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customers);
        RuleRig rig;
        rig.state.customers.set_groupid(9);
        // The stock must cover all customers, at most 45 × 2 = 90, so that there is exactly one
        // purchase for each customer.
        rig.AddShelf("s1", kFruitShelf, 5, 5, 1, kApple, 1000);
        AddRoute(rig.state, {{6, 5}});
        for (int id = 1; id <= c.customers; ++id)
            AddGuest(rig.state, id, {{0, 2}});

        ASSERT_EQ(rig.welcome.WelcomeGuests(rig.gameClock.Now(), 0), 0);

        const std::vector<MceEndGroupBuyingEx> packets = ScheduledPackets(rig);
        ASSERT_EQ(packets.size(), c.sizes.size());
        // The lowest value lets the first packet pass. After that, a packet's first purchase is
        // compared with the last one of the packet before it.
        int32_t previous = INT32_MIN;
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].actionset_size(), c.sizes[i]);
            EXPECT_EQ(packets[i].packetmax(), static_cast<int32_t>(packets.size()));
            EXPECT_EQ(packets[i].has_packetindex(), c.indexed);
            if (c.indexed) {
                EXPECT_EQ(packets[i].packetindex(), static_cast<int32_t>(i));
                EXPECT_EQ(packets[i].packetsize(), c.sizes[i]);
            }
            EXPECT_EQ(packets[i].groupbuyid(), 9);
            // The end belongs to the whole group buying, not to the packet, so the packets share
            // it, as they share the due time below.
            EXPECT_EQ(packets[i].endtime(), packets[0].endtime());
            EXPECT_GE(packets[i].actionset(0).time(), previous) << "ordered by time across packets";
            previous = packets[i].actionset(packets[i].actionset_size() - 1).time();
            // 19 customers walk for over 29 s: the wait is capped.
            EXPECT_EQ(rig.timed.Pending()[i].due_time, RuleWorld::kStartSeconds + 15);
        }
        EXPECT_EQ(rig.panel.Lines().back(), "【迎客中】...等待15秒");
    }
}

TEST(Welcome, NothingToWelcomeIsReportedAndSchedulesNothing)
{
    struct Case {
        bool guests;
        bool path;
        const char* line;
    };
    const Case cases[] = {{false, true, "暂时还没有顾客"}, {true, false, "【迎宾】还没有顾客的行走路线，无法迎客！"}};
    for (const Case& c : cases) {
        RuleRig rig;
        rig.state.customers.set_groupid(3);
        rig.AddShelf("s1", kFruitShelf, 5, 5, 1, kApple, 100);
        if (c.path)
            AddRoute(rig.state, {{6, 5}});
        if (c.guests)
            AddGuest(rig.state, 1, {{0, 2}});
        EXPECT_EQ(rig.welcome.WelcomeGuests(rig.gameClock.Now(), 0), -1);
        EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{c.line});
        EXPECT_TRUE(rig.timed.Pending().empty());
        // A refused welcome leaves the group id in place, so it can be tried again once customers
        // and a path are there. A successful one sets it to 0.
        EXPECT_EQ(rig.state.customers.groupid(), 3);
    }
}

TEST(Welcome, AnAbsurdStoreIsWalkedWithinTheCheckBound)
{
    // Sizes a real store never has, and needs no shelf can meet, so that
    // every customer would scan every shelf at every route point.
    RuleRig rig;
    rig.state.customers.set_groupid(9);
    // Without a bound, 3000 customers × 5000 points × 1000 shelves would be 15 billion shelf
    // checks, even with a single need per customer.
    for (int i = 0; i < 1000; ++i)
        rig.AddShelf("s" + std::to_string(i), kFruitShelf, i, 0, 1, kApple, 100);
    std::vector<std::pair<int32_t, int32_t>> route;
    for (int32_t i = 0; i < 5000; ++i)
        route.emplace_back(i, 1);
    AddRoute(rig.state, route);
    for (int32_t id = 1; id <= 3000; ++id)
        AddGuest(rig.state, id, std::vector<std::pair<int32_t, int32_t>>(7, {0, 1'000'000}));
    // A need of 1,000,000 exceeds the 100 on a shelf, so all 3000 × 7 = 21000 needs stay open.
    const int32_t t0 = rig.gameClock.Now();

    ASSERT_EQ(rig.welcome.WelcomeGuests(t0, 0), 0);

    const std::vector<std::string> lines = rig.panel.Lines();
    // One line tells of the bound, 50 name single shortages, one sums up the other 21000 − 50 =
    // 20950, and the wait comes last: 53 in all. The cap keeps a huge store from flooding the
    // panel.
    ASSERT_EQ(lines.size(), 53u);
    EXPECT_EQ(lines.front(), "【迎宾】顾客或路线过多，只为部分顾客安排了购买");
    EXPECT_EQ(lines[51], "【迎宾】另有20950项需求未满足");
    EXPECT_TRUE(AllActions(rig).empty());
    // The last customer still takes the whole route's time.
    EXPECT_EQ(ScheduledPackets(rig).at(0).endtime(), t0 + 1500 * 3000 + 5000 * 1000);
}

TEST(Welcome, GroupBuyingStartsOnlyForAnAnnouncedGroup)
{
    RuleRig rig;
    // A new rig has no group id yet, so the call is refused.
    EXPECT_EQ(rig.welcome.StartGroupBuying(), -1);
    rig.state.customers.set_groupid(42);
    rig.clock.Advance(3000);
    EXPECT_EQ(rig.welcome.StartGroupBuying(), 0);
    const auto sent = rig.Sent<MceStartGroupBuying>(command::kMceStartGroupBuying);
    ASSERT_EQ(sent.size(), 1u);
    // The packet carries game time, which counts 999 for a second of the clock: 3000 ms become
    // 2997.
    EXPECT_EQ(sent[0].time(), 3 * 999);
    ASSERT_EQ(sent[0].groupbuyid_size(), 1);
    EXPECT_EQ(sent[0].groupbuyid(0), 42);
    EXPECT_TRUE(sent[0].accflag());
    EXPECT_TRUE(sent[0].lastflag());
    EXPECT_TRUE(rig.panel.Lines().empty());
}

} // namespace

/*
 * Plays whole welcomes: a group waits, the client opens the door, reports what each guest bought,
 * and the game judges the report and books gold, stock and figures. Open and Report build the two
 * messages, and Welcome sends them in that order and returns the verdict. The fixture places group
 * 77 before login, and each further welcome needs the group set again. For ordinary groups
 * guestfeel is 2 when every need is met, 1 when some are missed and 0 when no purchase counts. The
 * last tests cover tycoons, who are called by the client and start their welcome without Open.
 */
#include "WorldFixture.h"

#include <algorithm>

#include <limits>

using namespace world;

namespace {

// The route point in front of a shelf of the fixture's stores (they face the aisle y = 0).
Point Front(const WorldItem& shelf)
{
    return {shelf.pos.x, 0};
}

MceStartGroupBuying Open(int groupId)
{
    MceStartGroupBuying m;
    m.set_time(1000);
    m.add_groupbuyid(groupId);
    m.set_accflag(true);
    m.set_lastflag(true);
    return m;
}

// Builds a report that fits in one packet. Tests that split a report, or make it inconsistent, set
// the packet fields themselves afterwards.
MceEndGroupBuyingEx Report(int groupId, const std::vector<ActionSet>& purchases)
{
    MceEndGroupBuyingEx m;
    m.set_groupbuyid(groupId);
    // The same value that Open sends as its time.
    m.add_starttime(1000);
    m.set_packetmax(1);
    m.set_quickflag(true);
    for (const ActionSet& a : purchases)
        *m.add_actionset() = a;
    return m;
}

} // namespace

// Starts each test with 10 items on both shelves and group 77 waiting, whose needs are 5 fruit and
// 2 of the other goods.
class WelcomeTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        fruit = ShelfOf(kA, 0);
        other = ShelfOf(kA, 2);
        game->Edit(kA, [&](WorldAccount& a) {
            a.Shown().Item(fruit.id)->goodscount = 10;
            a.Shown().Item(other.id)->goodscount = 10;
        });
        // Read again because the copies taken above still hold the stock from before the edit.
        fruit = ShelfOf(kA, 0);
        other = ShelfOf(kA, 2);
        // Guest 1 wants 2 fruit, guest 2 wants 3 fruit and 2 of kind 2.
        SetGroup(kA, 77, {{1, {{0, 2}}}, {2, {{0, 3}, {2, 2}}}});
        client = Login(kA);
    }

    // Needs group 77 to be waiting, as set by SetGroup. It waits for the door to open before
    // reporting, and leaves the packets that follow the verdict for the caller to read.
    MseEndGroupBuying Welcome(const std::vector<ActionSet>& purchases)
    {
        client->Send(Open(77));
        const auto started = client->Expect<MseStartGroupBuying>();
        EXPECT_TRUE(started && !started->has_err());
        client->Send(Report(77, purchases));
        const auto ended = client->Expect<MseEndGroupBuying>();
        EXPECT_TRUE(ended);
        return ended.value_or(MseEndGroupBuying());
    }

    WorldItem fruit, other;
    std::unique_ptr<WorldClient> client;
};

// Guest 1 takes 2 fruit, guest 2 takes 3 fruit and 2 of the other goods, so the shelves go from 10
// to 5 and from 10 to 8.
TEST_F(WelcomeTest, PossiblePurchasesThatCoverEveryNeedArePerfect)
{
    const int goldBefore = Account(kA).gold;
    const auto ended = Welcome({Purchase(1, Front(fruit), fruit, 2, 100), Purchase(2, Front(fruit), fruit, 3, 200),
                                Purchase(2, Front(other), other, 2, 300)});
    EXPECT_EQ(ended.guestfeel(), 2);
    const int sold = 5 * catalog.Goods(fruit.goodsid)->sellprice + 2 * catalog.Goods(other.goodsid)->sellprice;
    EXPECT_EQ(ended.addgold(), sold);
    EXPECT_GT(ended.addexp(), 0);
    EXPECT_GT(ended.addpublicpraise(), 0);
    EXPECT_EQ(ended.totalgold(), goldBefore + sold);
    EXPECT_EQ(Account(kA).gold, goldBefore + sold);
    EXPECT_EQ(ShelfOf(kA, 0).goodscount, 5);
    EXPECT_EQ(ShelfOf(kA, 2).goodscount, 8);
    EXPECT_EQ(figures.Of(kA).perfectWelcomes, 1);
    EXPECT_EQ(figures.Of(kA).goldEarned, sold);
    // The store waits for its next group.
    const auto next = client->Expect<MseAddGuests>();
    ASSERT_TRUE(next);
    // Group 0 means that nobody is waiting yet; the time given is then the full interval until the
    // next arrival.
    EXPECT_EQ(next->groupid(), 0);
    EXPECT_EQ(next->nexttime(), kGroupIntervalSeconds);
}

// The account starts 3 below the top of an int in gold and experience and 1 below in praise, so a
// plain addition would overflow. The totals must stop at the top instead of wrapping to negative
// values.
TEST_F(WelcomeTest, GoldExperienceAndPraiseStopAtTheTopOfTheirFields)
{
    constexpr int kTop = std::numeric_limits<int>::max();
    // The lambda needs no capture for kTop, because it is a constant expression of which only the
    // value is used.
    game->Edit(kA, [](WorldAccount& a) {
        a.gold = kTop - 3;
        a.exp = kTop - 3;
        a.praise = kTop - 1;
    });
    const auto ended = Welcome({Purchase(1, Front(fruit), fruit, 2, 100), Purchase(2, Front(fruit), fruit, 3, 200),
                                Purchase(2, Front(other), other, 2, 300)});
    EXPECT_EQ(ended.guestfeel(), 2);
    EXPECT_EQ(ended.totalgold(), kTop);
    EXPECT_EQ(ended.exp(), kTop);
    EXPECT_EQ(ended.publicpraise(), kTop);
    // The highest level whose threshold a 32-bit figure reaches.
    EXPECT_EQ(ended.level(), 4634);
    // The stored balance is checked as well as the one in the answer.
    EXPECT_EQ(Account(kA).gold, kTop);
    // Rich is still able to pay.
    MceBuyGood buy;
    ::BuyGood* b = buy.add_actions();
    b->set_typeid_(30001);
    b->set_num(1);
    client->Send(buy);
    const auto bought = client->Expect<MseBuyGood>();
    ASSERT_TRUE(bought);
    EXPECT_TRUE(bought->succ());
    // The price comes off the capped balance, with no trace of the gold that went beyond it.
    EXPECT_EQ(bought->money(), kTop - catalog.Goods(30001)->price);
}

// Guest 1's purchase is spoiled in one way per case, while guest 2's stay valid. The bad purchase
// must take nothing from the shelf, so 10 fruit become 7 through guest 2's 3 alone.
TEST_F(WelcomeTest, ImpossiblePurchasesLeaveCustomersUnsatisfied)
{
    // Still on the aisle, but one step to the side of the shelf.
    const Point beside{fruit.pos.x + 1, 0};
    // Level with the shelf in x, but away from the aisle at y = 0.
    const Point offRoute{fruit.pos.x, 5};
    struct Case {
        const char* what;
        ActionSet wrong; // in place of guest 1's purchase of 2 fruit
        int stock;       // fruit on the shelf before the welcome
        int left;        // and after it
    };
    ActionSet unknownShelf = Purchase(1, Front(fruit), fruit, 2, 100);
    unknownShelf.set_objectid("s9-9");
    ActionSet otherGoods = Purchase(1, Front(fruit), fruit, 2, 100);
    // Gives whichever of the two goods the shelf does not hold: with 30001 on it, 30001 + 30002 -
    // 30001 = 30002.
    otherGoods.set_goodstype(30001 + 30002 - fruit.goodsid);
    ActionSet notABuy = Purchase(1, Front(fruit), fruit, 2, 100);
    notABuy.set_actiontype(2);
    const Case cases[] = {
        {"out of reach", Purchase(1, beside, fruit, 2, 100), 10, 7},
        {"not on the route", Purchase(1, offRoute, fruit, 2, 100), 10, 7},
        {"more than asked for", Purchase(1, Front(fruit), fruit, 3, 100), 10, 7},
        {"a shelf of the wrong kind", Purchase(1, Front(other), other, 2, 100), 10, 7},
        {"a shelf that is not there", unknownShelf, 10, 7},
        {"goods the shelf does not hold", otherGoods, 10, 7},
        {"not a purchase", notABuy, 10, 7},
        {"a customer not in the group", Purchase(9, Front(fruit), fruit, 2, 100), 10, 7},
        // Guest 2 comes first and takes 3 of 4; one is left when guest 1 wants 2.
        {"out of stock at that moment", Purchase(1, Front(fruit), fruit, 2, 900), 4, 1},
    };
    for (const Case& c : cases) {
        // A welcome uses up both the group and the stock, so each case has to set them again.
        SetGroup(kA, 77, {{1, {{0, 2}}}, {2, {{0, 3}, {2, 2}}}});
        game->Edit(kA, [&](WorldAccount& a) {
            a.Shown().Item(fruit.id)->goodscount = c.stock;
            a.Shown().Item(other.id)->goodscount = 10;
        });
        // The counter grows over all the cases, so each one compares it with its own starting
        // value.
        const int before = figures.Of(kA).imperfectWelcomes;
        // The spoiled purchase is listed first in every report. In the stock case it carries time
        // 900, and guest 2 at 200 is still served before it, so times decide and not the order of
        // the list.
        const auto ended = Welcome({c.wrong, Purchase(2, Front(fruit), fruit, 3, 200),
                                    Purchase(2, Front(other), other, 2, 300)});
        EXPECT_EQ(ended.guestfeel(), 1) << c.what;
        EXPECT_EQ(figures.Of(kA).imperfectWelcomes, before + 1) << c.what;
        EXPECT_EQ(ShelfOf(kA, 0).goodscount, c.left) << c.what;
        client->Expect<MseAddGuests>();
    }
    EXPECT_EQ(figures.Of(kA).perfectWelcomes, 0);
}

// The second packet is sent first, so the game has to keep it until the first has come. Neither
// packet alone covers all needs; only the three purchases together make the welcome perfect.
TEST_F(WelcomeTest, AReportInSeveralPacketsIsJudgedOnceAllHaveCome)
{
    client->Send(Open(77));
    ASSERT_TRUE(client->Expect<MseStartGroupBuying>());
    MceEndGroupBuyingEx second = Report(77, {Purchase(2, Front(fruit), fruit, 3, 200), Purchase(2, Front(other), other, 2, 300)});
    second.set_packetindex(1);
    second.set_packetmax(2);
    // The size counts the purchases in this packet: two here, one in the other.
    second.set_packetsize(2);
    client->Send(second);
    EXPECT_FALSE(client->Read(200)) << "no verdict before the last packet";
    MceEndGroupBuyingEx first = Report(77, {Purchase(1, Front(fruit), fruit, 2, 100)});
    first.set_packetindex(0);
    first.set_packetmax(2);
    first.set_packetsize(1);
    client->Send(first);
    const auto ended = client->Expect<MseEndGroupBuying>();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->guestfeel(), 2);
}

// The packet claims 5 purchases and carries 1. That one would be valid by itself, yet it must not
// count, and the shelf keeps its 10.
TEST_F(WelcomeTest, AReportThatDoesNotAddUpCountsNoPurchase)
{
    client->Send(Open(77));
    ASSERT_TRUE(client->Expect<MseStartGroupBuying>());
    MceEndGroupBuyingEx report = Report(77, {Purchase(1, Front(fruit), fruit, 2, 100)});
    report.set_packetsize(5);
    client->Send(report);
    const auto ended = client->Expect<MseEndGroupBuying>();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->guestfeel(), 0);
    EXPECT_EQ(ShelfOf(kA, 0).goodscount, 10);
}

// The errors seen here are 3 for a group that is not the one waiting or being welcomed, and 5 for
// a door that is already open.
TEST_F(WelcomeTest, TheDoorOpensOnlyForTheWaitingGroupAndOnlyOnce)
{
    client->Send(Open(78));
    EXPECT_EQ(client->Expect<MseStartGroupBuying>()->err(), 3);
    client->Send(Open(77));
    EXPECT_FALSE(client->Expect<MseStartGroupBuying>()->has_err());
    // Repeats the request that has just succeeded; only the open door makes the difference.
    client->Send(Open(77));
    EXPECT_EQ(client->Expect<MseStartGroupBuying>()->err(), 5);
    client->Send(Report(78, {}));
    EXPECT_EQ(client->Expect<MseEndGroupBuying>()->err(), 3) << "no such welcome under way";
}

// Follows a tycoon from the call to the reward, and then to the friendship and fame it brings. The
// packets are read in the order the game sends them.
TEST_F(WelcomeTest, ATycoonTakesFromAnyShelfAndPaysItsReward)
{
    const int goldBefore = Account(kA).gold;
    MceActivetyGuest call;
    call.set_guestindex(10000004);
    call.set_pos(0);
    client->Send(call);
    const auto packets = client->ReadUntil(WorldClient::Command("MseStartGroupBuying"));
    // The call alone brings the guest and opens the door, so no Open is sent here.
    ASSERT_EQ(packets.size(), 2u);
    const auto tycoon = packets[0].As<MseAddGuests>();
    const auto started = packets[1].As<MseStartGroupBuying>();
    EXPECT_EQ(tycoon.specialflag(), 1);
    ASSERT_EQ(tycoon.guest_size(), 1);
    EXPECT_EQ(tycoon.guest(0).id(), 10000004);
    ASSERT_EQ(started.groupbuyid_size(), 1);
    EXPECT_EQ(started.groupbuyid(0), tycoon.groupid());

    // Every need is taken from the fruit shelf, whatever kind it asks for.
    game->Edit(kA, [&](WorldAccount& a) { a.Shown().Item(fruit.id)->goodscount = 100; });
    std::vector<ActionSet> purchases;
    int t = 0;
    // Splits each need into purchases of at most 3, so a need of 7 becomes 3, 3 and 1. The time
    // grows by 100 with each purchase, which keeps them in order.
    for (const NeedItem& need : tycoon.guest(0).needitem())
        for (int left = need.goodsnum(); left > 0; left -= 3)
            purchases.push_back(Purchase(10000004, Front(fruit), fruit, std::min(left, 3), t += 100));
    // The group id comes from the game's own announcement, since the tycoon does not belong to
    // group 77.
    client->Send(Report(tycoon.groupid(), purchases));
    const auto ended = client->Expect<MseEndGroupBuying>();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->specialflag(), 1);
    EXPECT_EQ(ended->guestfeel(), 1);
    EXPECT_GE(ended->addgold(), 18000);
    // The reported gold must be all that was booked, reward included.
    EXPECT_EQ(Account(kA).gold, goldBefore + ended->addgold());
    const auto offer = client->Expect<MseActivetyGuest>();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->randgueststate(0), 1);
    EXPECT_EQ(offer->curcnt(), 2);
    // The visit made the tycoon a friend and the player better known.
    const auto points = client->Expect<MseFriendPointInfo>();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->famouslvl(), 1);
    EXPECT_EQ(points->famousvalue(), 30);
    EXPECT_EQ(points->maxfamousvalue(), 100);
    const auto befriended = std::find_if(points->superguestinfo().begin(), points->superguestinfo().end(),
                                         [](const BossFriendInfo& f) { return f.guestid() == 10000004; });
    // Stops the test here if the tycoon is not listed, because the checks below read through the
    // iterator.
    ASSERT_NE(befriended, points->superguestinfo().end()) << "a three-star tycoon is a great one";
    EXPECT_EQ(befriended->curvalue(), 1);
    EXPECT_EQ(befriended->maxvalue(), 10);
    EXPECT_EQ(befriended->curlvl(), 1);
    ASSERT_EQ(befriended->award_size(), 2);
    EXPECT_EQ(befriended->award(0).itemid(), 21000000);

    // Sends the very same call again after the finished visit.
    client->Send(call);
    EXPECT_EQ(client->Expect<MseStartGroupBuying>()->err(), 6) << "a tycoon comes once";
}

// The client ends a welcome under the group it was last told of: a group
// that arrives while a tycoon is welcomed waits for the tycoon's end.
TEST_F(WelcomeTest, AGroupArrivingDuringATycoonsWelcomeIsToldAfterIt)
{
    MceActivetyGuest call;
    call.set_guestindex(10000004);
    call.set_pos(0);
    client->Send(call);
    const auto tycoon = client->ReadUntil(WorldClient::Command("MseStartGroupBuying"))[0].As<MseAddGuests>();
    // Empties the store's group and makes the next arrival due at once, so that the coming Tick
    // has a reason to bring a new group.
    game->Edit(kA, [](WorldAccount& a) {
        a.Shown().group = {};
        a.Shown().nextArrivalMs = 0;
    });
    // Tick returns its messages paired with the player they are for; none may go to kA while the
    // tycoon is there.
    for (const auto& [uin, push] : game->Tick())
        EXPECT_NE(uin, kA) << "told of a new group during the tycoon's welcome";

    // A report without purchases is enough to end the welcome.
    client->Send(Report(tycoon.groupid(), {}));
    // Checks that the new group is not announced ahead of the verdict either.
    for (const auto& packet : client->ReadUntil(WorldClient::Command("MseEndGroupBuying")))
        EXPECT_NE(packet.command, WorldClient::Command("MseAddGuests"));
    ASSERT_TRUE(client->Expect<MseActivetyGuest>());
    const auto next = client->Expect<MseAddGuests>();
    ASSERT_TRUE(next);
    // An id above 0 stands for a real group, unlike the 0 sent while the store waits for one.
    EXPECT_GT(next->groupid(), 0);
    // The group announced must be the one the store holds, since the client will name it when
    // opening the door.
    EXPECT_EQ(next->groupid(), Account(kA).Shown().group.groupId);
}

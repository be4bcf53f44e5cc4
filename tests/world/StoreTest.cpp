/*
 * Checks the store's economy from the client's side: buying goods, restocking shelves, upgrading
 * them and switching stores. Most tests set the account directly through game->Edit, send one
 * request, then compare the answer with the stored account. The tables reset the values they
 * depend on before each case, so a case does not inherit the gold or shelf stock left by the one
 * before.
 */
#include "WorldFixture.h"

using namespace world;

using StoreTest = WorldFixture;

// A refused purchase must leave gold and bag as they were, and the answer still reports the
// current balance. The exact case spends 200 * 5 = 1000 gold; with 999 the same order fails.
TEST_F(StoreTest, BuyingCostsGoldAndFillsTheBag)
{
    // Here gold is the balance set before the purchase, not its price.
    struct Case {
        const char* what;
        int goods, num, gold;
        bool succ;
    };
    const Case cases[] = {
        {"affordable", 30001, 100, 1000, true},
        {"exactly the gold there is", 30201, 200, 1000, true},
        {"one gold short", 30201, 200, 999, false},
        {"locked above the level", 30202, 1, 100000, false},
        {"a shelf is not goods", 10001, 1, 100000, false},
        {"nothing", 30001, 0, 1000, false},
        {"a negative amount", 30001, -5, 1000, false},
    };
    auto client = Login(kA);
    for (const Case& c : cases) {
        // Only the gold is reset. The bag keeps what earlier cases bought, which is why its count
        // is read before each purchase.
        game->Edit(kA, [&](WorldAccount& a) { a.gold = c.gold; });
        const int bagBefore = Account(kA).bag[c.goods];
        MceBuyGood buy;
        BuyGood* b = buy.add_actions();
        b->set_typeid_(c.goods);
        b->set_num(c.num);
        client->Send(buy);
        const auto answer = client->Expect<MseBuyGood>();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->succ(), c.succ) << c.what;
        // A refused case costs nothing, and its price is not looked up, since an id such as 10001
        // is a shelf and not goods.
        const int cost = c.succ ? catalog.Goods(c.goods)->price * c.num : 0;
        EXPECT_EQ(Account(kA).gold, c.gold - cost) << c.what;
        EXPECT_EQ(answer->money(), c.gold - cost) << c.what;
        EXPECT_EQ(Account(kA).bag[c.goods], bagBefore + (c.succ ? c.num : 0)) << c.what;
        if (c.succ) {
            ASSERT_EQ(answer->changeditems_size(), 1) << c.what;
            EXPECT_EQ(answer->changeditems(0).count(), c.num) << "the client adds the count to its bag";
        }
    }
}

TEST_F(StoreTest, ABuyThatCannotBePaidInFullBuysNothing)
{
    auto client = Login(kA);
    // 300 gold would pay for either line alone, 100 or 250, but not for both at 350, so the order
    // must be judged as a whole.
    game->Edit(kA, [](WorldAccount& a) { a.gold = 300; });
    MceBuyGood buy;
    for (int goods : {30001, 30201}) {
        BuyGood* b = buy.add_actions();
        b->set_typeid_(goods);
        b->set_num(50); // 100 + 250 gold
    }
    // The whole bag is compared, so a first line booked before the second one failed would show.
    const auto bagBefore = Account(kA).bag;
    client->Send(buy);
    const auto answer = client->Expect<MseBuyGood>();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->succ());
    EXPECT_EQ(Account(kA).gold, 300);
    EXPECT_EQ(Account(kA).bag, bagBefore);
}

// The shelf holds 100, so 40 + 60 just fits and 40 + 61 is refused outright, not cut down to what
// fits.
TEST_F(StoreTest, RestockingTakesFromTheBagWithinTheShelf)
{
    const WorldItem fruit = ShelfOf(kA, 0); // level 2 in the second store: holds 100
    // onShelf and inBag are set before the request; shelfAfter is the stock expected once it has
    // been answered.
    struct Case {
        const char* what;
        int goods, num, onShelf, inBag;
        bool succ;
        int shelfAfter;
    };
    const Case cases[] = {
        {"topping up the same goods", 30001, 50, 40, 200, true, 90},
        {"filling to the brim", 30001, 60, 40, 200, true, 100},
        {"past the brim", 30001, 61, 40, 200, false, 40},
        {"more than the bag holds", 30001, 30, 40, 20, false, 40},
        {"goods of another kind", 30201, 10, 40, 200, false, 40},
        {"nothing", 30001, 0, 40, 200, false, 40},
    };
    auto client = Login(kA);
    for (const Case& c : cases) {
        // Stock, goods and bag are all set again, because a successful case changes the shelf and
        // the bag.
        game->Edit(kA, [&](WorldAccount& a) {
            a.Shown().Item(fruit.id)->goodscount = c.onShelf;
            a.Shown().Item(fruit.id)->goodsid = 30001;
            a.bag[c.goods] = c.inBag;
        });
        MceSetGood set;
        ::SetGood* s = set.add_actions();
        s->set_shelfid(fruit.id);
        s->set_typeid_(c.goods);
        s->set_num(c.num);
        client->Send(set);
        const auto answer = client->Expect<MseSetGood>();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->succ(), c.succ) << c.what;
        // Shelf and bag are checked on one copy, so both come from the same moment.
        WorldAccount a = Account(kA);
        EXPECT_EQ(a.Shown().Item(fruit.id)->goodscount, c.shelfAfter) << c.what;
        EXPECT_EQ(a.bag[c.goods], c.inBag - (c.succ ? c.num : 0)) << c.what;
    }
}

// The new goods replace the old ones instead of adding to them: the shelf goes from 30 of 30001 to
// 100 of 30002, and the bag's 30001 rises from 5 to 5 + 30 = 35.
TEST_F(StoreTest, RestockingWithOtherGoodsReturnsTheOldStockToTheBag)
{
    const WorldItem fruit = ShelfOf(kA, 0);
    game->Edit(kA, [&](WorldAccount& a) {
        a.Shown().Item(fruit.id)->goodsid = 30001;
        a.Shown().Item(fruit.id)->goodscount = 30;
        a.bag[30001] = 5;
        a.bag[30002] = 100;
    });
    auto client = Login(kA);
    MceSetGood set;
    ::SetGood* s = set.add_actions();
    s->set_shelfid(fruit.id);
    s->set_typeid_(30002);
    // This is both the full shelf and all the bag holds of 30002, so the bag must end at 0.
    s->set_num(100);
    client->Send(set);
    ASSERT_TRUE(client->Expect<MseSetGood>()->succ());
    WorldAccount a = Account(kA);
    EXPECT_EQ(a.Shown().Item(fruit.id)->goodsid, 30002);
    EXPECT_EQ(a.Shown().Item(fruit.id)->goodscount, 100);
    EXPECT_EQ(a.bag[30001], 35);
    EXPECT_EQ(a.bag[30002], 0);
}

// The result codes seen here are 1 for done, 2 for a wrong target, 3 for no free worker and 4 for
// too little gold.
TEST_F(StoreTest, AnUpgradeCostsGoldAndOccupiesAWorkerForItsTime)
{
    auto client = Login(kA);
    const WorldItem fruit = ShelfOf(kA, 0);  // 10002: next 10003, 4000 gold, 1200 s
    const WorldItem other = ShelfOf(kA, 2);  // 10202: next 10203, 4000 gold, 1200 s
    // Sends one upgrade request and returns its result code, so the steps below read as a
    // sequence.
    const auto upgrade = [&](const WorldItem& shelf, int to) {
        MceShelfLevelUp m;
        m.set_id(shelf.id);
        m.set_levelupto(to);
        client->Send(m);
        return client->Expect<MseShelfLevelUp>()->returnresult();
    };
    game->Edit(kA, [](WorldAccount& a) { a.gold = 10000; });
    EXPECT_EQ(upgrade(fruit, 10002), 2) << "the target must be the next level";
    EXPECT_EQ(upgrade(fruit, 10003), 1);
    // Of 10000 gold only one upgrade was paid; the attempt with the wrong target cost nothing.
    EXPECT_EQ(Account(kA).gold, 6000);
    EXPECT_EQ(Account(kA).Shown().Item(fruit.id)->propid, 10003);
    EXPECT_EQ(upgrade(fruit, 0), 2) << "the top level has no next";

    // Leaves a single worker, the one still busy with the fruit shelf, so the next upgrade has
    // nobody to do it.
    game->Edit(kA, [](WorldAccount& a) { a.workers.resize(1); });
    EXPECT_EQ(upgrade(other, 10203), 3) << "the only worker is busy";
    // This is one second short of the 1200 s the upgrade takes; the further second below reaches
    // the end exactly, and the worker is free at that moment.
    clock.Advance(1'199'000);
    EXPECT_EQ(upgrade(other, 10203), 3);
    clock.Advance(1'000);
    // One gold below the price makes the answer change from 3 to 4, which shows that the worker no
    // longer stands in the way.
    game->Edit(kA, [](WorldAccount& a) { a.gold = 3999; });
    EXPECT_EQ(upgrade(other, 10203), 4) << "the worker is free, the gold is not enough";
    game->Edit(kA, [](WorldAccount& a) { a.gold = 4000; });
    EXPECT_EQ(upgrade(other, 10203), 1);
    // Exactly one price was taken from the 4000, so the refused attempts left no charge behind.
    EXPECT_EQ(Account(kA).gold, 0);

    client->Send(MceInit());
    const auto workers = client->Expect<MseShelfLevelUpList>();
    ASSERT_TRUE(workers);
    ASSERT_EQ(workers->details_size(), 1);
    EXPECT_EQ(workers->details(0).id(), other.id);
    // The clock has not moved since this upgrade began, so the full 1200 s are reported.
    EXPECT_EQ(workers->details(0).endtime(), 1200);
}

// The request counts stores from 1, while mapindex and the account's shown count from 0, so index
// 1 selects store 0.
TEST_F(StoreTest, SwitchingStoresShowsTheOtherStore)
{
    auto client = Login(kA);
    MceSelectMap m;
    m.set_id("uid-a");
    m.set_index(1);
    client->Send(m);
    // Reads everything up to the guest offer, so that the whole series sent after a switch can be
    // examined.
    const auto packets = client->ReadUntil(WorldClient::Command("MseActivetyGuest"));
    ASSERT_FALSE(packets.empty());
    const auto selected = packets.front().As<MseSelectMap>();
    EXPECT_EQ(packets.front().command, WorldClient::Command("MseSelectMap"));
    EXPECT_TRUE(selected.succ());
    // Only the first two packets are checked by position; the others just have to be somewhere in
    // the series.
    std::vector<int> commands;
    for (const Packet& p : packets)
        commands.push_back(p.command);
    for (const char* name : {"MseMapInfo", "MsePriceList", "MsePathFind", "MseAddGuests"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), WorldClient::Command(name)), commands.end()) << name;
    EXPECT_EQ(packets[1].As<MseMapInfo>().mapindex(), 0);
    EXPECT_EQ(Account(kA).shown, 0);

    struct Bad {
        const char* id;
        int index;
    };
    // One case names another player's uid, and the other two use store numbers just outside the
    // accepted ones.
    for (const Bad& b : {Bad{"uid-b", 1}, Bad{"uid-a", 0}, Bad{"uid-a", 3}}) {
        m.set_id(b.id);
        m.set_index(b.index);
        client->Send(m);
        const auto refused = client->Expect<MseSelectMap>();
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->succ()) << b.id << " " << b.index;
    }
    // The refused requests must not undo the switch made before them.
    EXPECT_EQ(Account(kA).shown, 0);
}

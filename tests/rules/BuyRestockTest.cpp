// Goods buying and shelf restocking.

#include "RuleRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

using Bag = std::map<int32_t, int32_t>;

void FillBag(GameState& state, const Bag& bag)
{
    // The index creates the entry when it is missing, and the type id is set in the item as well,
    // so that key and item agree.
    for (const auto& [typeId, count] : bag) {
        BagItem& item = state.bag[typeId];
        item.set_typeid_(typeId);
        item.set_count(count);
    }
}

// Entries keep the order of the calls, which lets a test put the best goods ahead of lesser ones.
void AddPrice(GameState& state, int32_t typeId, bool locked)
{
    PriceItem& price = *state.prices.add_prices();
    price.set_typeid_(typeId);
    price.set_islock(locked);
}

// A kind counts as needed when the bag holds fewer than 1000 of its goods, and it is then bought
// 3000 at a time. All purchases travel in one message or none is made.
TEST(BuyGoods, BuysTheBestGoodsWithinTheLevelOfEachNeededKindAllOrNothing)
{
    struct Case {
        const char* what;
        int32_t level;
        int32_t money;
        Bag bag;
        // Type id and number, in the order expected in the message. Empty means that nothing is
        // sent and BuyGoods returns -1, whether the bag is full enough or the gold is short.
        std::vector<std::pair<int32_t, int32_t>> bought;
        std::vector<std::string> lines;
    };
    const char* buying = "正在进货…";
    const char* broke = "金币不足！无法【进货】！！";
    // The two kinds cost 6 and 8 a piece, so both together need 18,000 + 24,000 = 42,000. With
    // 41,999 the first kind alone would be affordable, yet nothing is bought. In the bag, 1000 is
    // enough and 999 is not.
    const Case cases[] = {
        // 30002 (level 9) beats 30001 and is the first price entry; 30003
        // needs level 17; 30201 is locked; kind 3 is not needed.
        {"best within level", 10, 1'000'000, {}, {{30002, 3000}, {30202, 3000}}, {buying}},
        {"level 3: the next best, a kind without goods skipped", 3, 1'000'000, {}, {{30001, 3000}}, {buying}},
        {"enough in the bag", 10, 1'000'000, {{30002, 1000}, {30202, 5000}}, {}, {}},
        {"one kind below the threshold", 10, 1'000'000, {{30002, 999}, {30202, 1000}}, {{30002, 3000}}, {buying}},
        {"gold for the first kind only", 10, 6 * 3000 + 8 * 3000 - 1, {}, {}, {broke}},
        {"gold for both", 10, 6 * 3000 + 8 * 3000, {}, {{30002, 3000}, {30202, 3000}}, {buying}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleRig rig;
        for (const auto& [typeId, locked] :
             std::vector<std::pair<int32_t, bool>>{{30002, false}, {30001, false}, {30003, false}, {30201, true},
                                                   {30202, false}, {30301, false}})
            AddPrice(rig.state, typeId, locked);
        rig.state.needed_goods = {0, 2};
        rig.state.player.set_level(c.level);
        rig.state.player.set_money(c.money);
        FillBag(rig.state, c.bag);

        EXPECT_EQ(rig.restock.BuyGoods(), c.bought.empty() ? -1 : 0);

        const auto sent = rig.Sent<MceBuyGood>(command::kMceBuyGood);
        ASSERT_EQ(sent.size(), c.bought.empty() ? 0u : 1u);
        if (!c.bought.empty()) {
            ASSERT_EQ(sent[0].actions_size(), static_cast<int>(c.bought.size()));
            for (int i = 0; i < sent[0].actions_size(); ++i) {
                EXPECT_EQ(sent[0].actions(i).typeid_(), c.bought[static_cast<size_t>(i)].first);
                EXPECT_EQ(sent[0].actions(i).num(), c.bought[static_cast<size_t>(i)].second);
            }
            // Checks that the field is absent from the message, not merely false.
            EXPECT_FALSE(sent[0].has_issell());
        }
        EXPECT_EQ(rig.panel.Lines(), c.lines);
    }
}

// The need is the room left on the shelf, and goods qualify only if the bag holds at least that
// many. The shelf here takes 100 and is left alone from 80 upwards.
TEST(RestockShelves, FillsShelvesBelowTheLevelWithTheBestGoodsTheBagHoldsEnoughOf)
{
    struct Case {
        const char* what;
        int32_t goodscount;
        int32_t leftSecond;
        Bag bag;
        int32_t typeId; // 0: nothing sent
        int32_t num;
        std::vector<std::string> lines;
    };
    // At 79 the need is 21. Topping up with the same goods sends 21, while better goods replace
    // the whole shelf and send 100. With 20 in the bag the better goods miss the need, so the 30
    // lesser ones are used. At 10 the need is 90: 95 in the bag qualify, but cap the 100 at 95.
    // For the lowest int32 the room is 2,147,483,748, which no longer fits in 32 bits.
    const Case cases[] = {
        {"at 80 of 100", 80, 0, {{30001, 500}}, 0, 0, {}},
        {"at 79: the same goods up to the top", 79, 0, {{30001, 500}}, 30001, 21, {}},
        {"at 79: better goods fill the whole shelf", 79, 0, {{30001, 500}, {30002, 150}}, 30002, 100, {}},
        {"better goods too few for the need", 79, 0, {{30001, 30}, {30002, 20}}, 30001, 21, {}},
        {"the bag holds fewer than the room", 10, 0, {{30002, 40}, {30003, 95}}, 30003, 95, {}},
        {"nothing sufficient in the bag", 50, 0, {{30001, 10}, {30201, 500}}, 0, 0, {"【补货】没有足够的货物！"}},
        {"being upgraded", 0, 30, {{30001, 500}}, 0, 0, {}},
        {"an absurd negative count needs more than any bag", INT32_MIN, 0, {{30001, 500}}, 0, 0,
         {"【补货】没有足够的货物！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleRig rig;
        rig.AddShelf("shelf", 10001, 5, 5, 1, 30001, c.goodscount).set_leftsecond(c.leftSecond);
        FillBag(rig.state, c.bag);
        // Four seconds on the clock, so the request has to carry the tick 4 * 999 = 3996.
        rig.clock.Advance(4000);

        EXPECT_EQ(rig.restock.RestockShelves(), c.typeId == 0 ? -1 : 0);

        const auto sent = rig.Sent<MceSetGood>(command::kMceSetGood);
        ASSERT_EQ(sent.size(), c.typeId == 0 ? 0u : 1u);
        if (c.typeId != 0) {
            ASSERT_EQ(sent[0].actions_size(), 1);
            const SetGood& action = sent[0].actions(0);
            EXPECT_EQ(action.shelfid(), "shelf");
            EXPECT_EQ(action.typeid_(), c.typeId);
            EXPECT_EQ(action.num(), c.num);
            EXPECT_EQ(action.actiontick(), 4 * 999);
        }
        // What was sent is also remembered as pending; a shelf that was passed over leaves nothing
        // behind.
        EXPECT_EQ(rig.restock.Pending().size(), c.typeId == 0 ? 0u : 1u);
        EXPECT_EQ(rig.panel.Lines(), c.lines);
    }
}

// Three shelves are below the level, at 0, 10 and 79, and each gets a message of its own. The
// pending list has to follow the order of sending, with the same numbers.
TEST(RestockShelves, OneRequestPerShelfRememberedInOrder)
{
    RuleRig rig;
    rig.AddShelf("a", 10001, 1, 1, 1, 30001, 0);
    rig.AddShelf("b", 20001, 2, 2, 1, 30201, 10);
    rig.AddShelf("goods", 30001, 3, 3, 1, 0, 0); // not a shelf
    rig.AddShelf("c", 10002, 4, 4, 1, 30001, 79);
    // Plenty of both kinds, so that no shelf goes without because an earlier one used up the
    // goods.
    FillBag(rig.state, {{30001, 1000}, {30201, 1000}});

    ASSERT_EQ(rig.restock.RestockShelves(), 0);

    const auto sent = rig.Sent<MceSetGood>(command::kMceSetGood);
    ASSERT_EQ(sent.size(), 3u);
        ASSERT_EQ(rig.restock.Pending().size(), 3u);
    const char* order[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].actions(0).shelfid(), order[i]);
        EXPECT_EQ(rig.restock.Pending()[i].shelfid(), order[i]);
        EXPECT_EQ(rig.restock.Pending()[i].num(), sent[i].actions(0).num());
    }
}

TEST(ChooseBagGoods, TakesTheHighestUnlockLevelAmongGoodsOfTheKindWithEnough)
{
    RuleRig rig;
    // For 50 of kind 0, 30003 falls one short and 30002 beats 30001 by its level. The 900 of 30201
    // are of another kind and don't count.
    FillBag(rig.state, {{10001, 900}, {30001, 50}, {30002, 50}, {30003, 49}, {30201, 900}});
    const std::optional<BagChoice> fruit = rig.restock.ChooseBagGoods(0, 50);
    ASSERT_TRUE(fruit.has_value());
    EXPECT_EQ(fruit->typeId, 30002);
    EXPECT_EQ(fruit->count, 50);
    // No goods of kind 0 reach 51, and their amounts are not added together: 50 + 50 + 49 would
    // have been enough.
    EXPECT_FALSE(rig.restock.ChooseBagGoods(0, 51).has_value());
    // The bag holds nothing of kind 5, so even a need of 1 finds no choice.
    EXPECT_FALSE(rig.restock.ChooseBagGoods(5, 1).has_value());
}

} // namespace

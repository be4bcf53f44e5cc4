// Shelf upgrading and the choice of the tycoon to welcome.

#include "RuleRig.h"

#include <gtest/gtest.h>

namespace {

// Each case runs the rule once on a store of its own and compares the result, the requests in
// order and the panel lines. Shelf ids follow map order, so with prop ids 10003, 10001, 10002 and
// two workers, low first takes s1 and then s2, while high first takes s0 and then s2.
TEST(UpgradeShelves, OrderRangeFlagsAndGold)
{
    struct Case {
        const char* what;
        std::vector<int32_t> shelves; // prop ids, in map order
        int n;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*adjust)(AccountSettings&, MsePlayerInfo&);
        // Workers left without a shelf: 5 workers and 2 upgraded shelves give 3. Negative when the
        // rule stops before looking at shelves: -1 for upgrading off or gold under the limit, -2
        // for the store switched off.
        int result;
        std::vector<std::pair<std::string, int32_t>> upgraded; // shelf id, level up to
        std::vector<std::string> lines;
    };
    auto none = [](AccountSettings&, MsePlayerInfo&) {};
    const Case cases[] = {
        {"low first", {10003, 10001, 10002}, 2, none, 0, {{"s1", 10002}, {"s2", 10003}}, {}},
        {"high first", {10003, 10001, 10002}, 2,
         [](AccountSettings& s, MsePlayerInfo&) { s.low_shelf_first = 0; }, 0, {{"s0", 10004}, {"s2", 10003}}, {}},
        {"more workers than shelves", {10003, 10001}, 5, none, 3, {{"s1", 10002}, {"s0", 10004}}, {}},
        {"level 10 is the top of the range", {10010, 10009}, 2, none, 1, {{"s1", 10010}}, {}},
        {"shelf kind off in this store", {10001, 20001}, 2,
         [](AccountSettings& s, MsePlayerInfo&) { s.shelf_type[AccountSettings::ShelfTypeIndex(1, 0)] = 0; }, 1,
         {{"s1", 20002}}, {}},
        {"store off", {10001}, 1, [](AccountSettings& s, MsePlayerInfo&) { s.vendra_shelf[1] = 0; }, -2, {}, {}},
        {"upgrading off", {10001}, 1, [](AccountSettings& s, MsePlayerInfo&) { s.check_auto_shelf_levelup = 0; },
         -1, {}, {}},
        {"gold below the limit", {10001}, 1, [](AccountSettings&, MsePlayerInfo& p) { p.set_money(19'999); }, -1, {},
         {"您当前金币小于 20000 ,【暂不升级货架】! [ 可在设置中调整该数值 ]"}},
        // The gold is not lowered between requests: each shelf is compared
        // with the same amount.
        {"gold below one shelf's cost", {10003, 10001, 10002}, 3,
         [](AccountSettings& s, MsePlayerInfo& p) {
             // Without this the default limit of 20000 would stop the rule at once with -1. With
             // it, 2500 is enough for s1 and s2 but not for s0, so one of three workers is left
             // over.
             s.shelf_levelup_money_limit = 0;
             p.set_money(2'500);
         },
         1, {{"s1", 10002}, {"s2", 10003}}, {"金币不足！无法【升级货架】！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleRig rig;
        MseMapInfo& scene = rig.state.scene;
        scene.set_mapindex(1);
        for (size_t i = 0; i < c.shelves.size(); ++i)
            rig.AddShelf("s" + std::to_string(i), c.shelves[i], 1, 1, 1, 0, 0);
        // An item that is no shelf must be passed over: it gets no request in any case, even with
        // workers to spare.
        rig.AddShelf("goods", 30001, 2, 2, 1, 0, 0);
        MsePlayerInfo player;
        // Well above the default limit, and set before the case's adjustment so that a case can
        // lower it.
        player.set_money(1'000'000);
        c.adjust(rig.settings, player);

        EXPECT_EQ(rig.upgrade.UpgradeShelves(scene, player, c.n), c.result);

        const auto sent = rig.Sent<MceShelfLevelUp>(command::kMceShelfLevelUp);
        // Stops here on a mismatch, since the loop below indexes the expected list by the requests
        // sent.
        ASSERT_EQ(sent.size(), c.upgraded.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].id(), c.upgraded[i].first);
            EXPECT_EQ(sent[i].levelupto(), c.upgraded[i].second);
            // The field must be absent from the request, not merely false.
            EXPECT_FALSE(sent[i].has_autobuy());
        }
        EXPECT_EQ(rig.panel.Lines(), c.lines);
    }
}

// A tycoon has to be unwelcomed, have a record and meet its kind's star threshold; the lightest of
// those left is chosen, and boss_first settles equal weights. With 10000004, 10000009 and 10000014
// level, the values 0, 1 and 2 choose the third, the second and the first.
TEST(WelcomeTycoon, ThresholdsWeightsAndThePreferredKind)
{
    struct Case {
        const char* what;
        std::vector<int32_t> offered;
        std::vector<int32_t> states; // empty: all 0
        int32_t bossFirst;
        int32_t chosenId; // 0: none
        // Zero-based place in the offered list, with skipped entries still counted: when the first
        // of two is already welcomed, the second is sent as 1.
        int32_t pos;
    };
    const Case cases[] = {
        // Default thresholds: the first three kinds need 3 stars, 丘比特 3, 哆啦 2.
        {"all below their thresholds", {10000003, 10000021, 10000030}, {}, 0, 0, 0},
        {"three stars pass", {10000003, 10000004}, {}, 0, 10000004, 1},
        {"丘比特 at three stars", {10000021, 10000022}, {}, 0, 10000022, 1},
        {"哆啦 at two stars", {10000030, 10000031}, {}, 0, 10000031, 1},
        {"lightest first", {10000004, 10000015, 10000022, 10000031}, {}, 0, 10000015, 1},
        {"equal weights: 猫王 preferred", {10000004, 10000009, 10000014}, {}, 0, 10000014, 2},
        {"equal weights: 乔巴 preferred", {10000004, 10000009, 10000014}, {}, 1, 10000009, 1},
        {"equal weights: 海德 preferred", {10000009, 10000014, 10000004}, {}, 2, 10000004, 2},
        {"welcomed ones are skipped", {10000015, 10000004}, {1, 0}, 0, 10000004, 1},
        {"no record, never chosen", {10000050, 10000004}, {}, 0, 10000004, 1},
        {"only unknown", {10000050}, {}, 0, 0, 0},
        {"other kinds have no threshold", {10000040}, {}, 0, 10000040, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleRig rig;
        rig.settings.boss_first = c.bossFirst;
        MseActivetyGuest& tycoons = rig.state.tycoons;
        // Must not be 0, or the rule gives up before it looks at the lists. It stays 1 even where
        // four are offered, so the choice is not cut off at this count.
        tycoons.set_curcnt(1);
        for (size_t i = 0; i < c.offered.size(); ++i) {
            tycoons.add_randguest(c.offered[i]);
            // The two lists are matched by index, so a case that gives states needs one for each
            // tycoon offered.
            tycoons.add_randgueststate(c.states.empty() ? 0 : c.states[i]);
        }

        EXPECT_EQ(rig.tycoons.WelcomeTycoon(), c.chosenId == 0 ? -1 : 0);

        const auto sent = rig.Sent<MceActivetyGuest>(command::kMceActivetyGuest);
        ASSERT_EQ(sent.size(), c.chosenId == 0 ? 0u : 1u);
        if (c.chosenId != 0) {
            EXPECT_EQ(sent[0].guestindex(), c.chosenId);
            EXPECT_EQ(sent[0].pos(), c.pos);
            // The expected line takes stars and name from the loaded record, so it follows the
            // fixture data.
            const SpecialGuestRecord& record = rig.data.SpecialGuest(c.chosenId);
            EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{"准备迎接【大亨】【" + std::to_string(record.slv) +
                                                                  "星 " + record.nm + "】..."});
        } else {
            // Unlike an offer count of 0, an offer without a suitable tycoon is reported on the
            // panel.
            EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{"没有符合迎接条件的大亨"});
        }
    }
}

// The offer count is left at its default of 0 throughout, which silences the choice but does not
// keep the state test from finding an unwelcomed tycoon.
TEST(WelcomeTycoon, NothingOfferedIsSilentAndTheStoreAndStateTestsHold)
{
    RuleRig rig;
    rig.state.tycoons.add_randguest(10000004);
    rig.state.tycoons.add_randgueststate(1);
    EXPECT_EQ(rig.tycoons.WelcomeTycoon(), -1) << "curCnt 0";
    EXPECT_TRUE(rig.panel.Lines().empty());
    EXPECT_FALSE(rig.tycoons.HasUnwelcomedTycoon());
    // One state of 0 is enough, even beside a welcomed tycoon and without a matching guest entry.
    rig.state.tycoons.add_randgueststate(0);
    EXPECT_TRUE(rig.tycoons.HasUnwelcomedTycoon());

    // boss_shop 6: only the newest store, index totalMapSize − 1.
    rig.state.scene.set_totalmapsize(4);
    for (int index = 0; index < 4; ++index) {
        rig.state.scene_index = index;
        EXPECT_EQ(rig.tycoons.TycoonStoreSelected(), index == 3) << index;
    }
    // A value of 1 names the store by its index: store 1 now passes, and store 3, the newest of
    // the four, no longer does.
    rig.settings.boss_shop = 1;
    rig.state.scene_index = 1;
    EXPECT_TRUE(rig.tycoons.TycoonStoreSelected());
    rig.state.scene_index = 3;
    EXPECT_FALSE(rig.tycoons.TycoonStoreSelected());
}

} // namespace

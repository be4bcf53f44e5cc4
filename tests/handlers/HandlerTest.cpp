#include "tests/handlers/HandlerHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Sent {
    std::string message;
    std::string fixture; // empty: an empty body
};

struct HandlerCase {
    const char* title;
    std::vector<Sent> messages; // dispatched in order, each must return 0
    int stepBefore;
    std::function<void(HandlerHarness&)> setup;
    std::vector<std::string> lines;
    int stepAfter;
    std::vector<std::string> requests;
    std::function<void(HandlerHarness&)> check;
};

void NoSetup(HandlerHarness&) {}

void AddFriend(GameSession& session, const std::string& uid, const std::string& nickname)
{
    MseFriendList piece;
    FriendInfoLite& entry = *piece.add_friendlist();
    entry.set_uid(uid);
    entry.set_nickname(nickname);
    session.state.friends.Merge(piece.friendlist());
}
void NoCheck(HandlerHarness&) {}

// The store with index 2: a decoration, a level-3 fruit shelf "s1" holding 10
// apples and an empty level-5 shelf "s2".
void InStore2(HandlerHarness& h)
{
    ASSERT_TRUE(h.session.state.scene.ParseFromString(HandlerHarness::Fixture("MseMapInfo.store2")));
    h.session.scene_index = 2;
}

SetGood Restock(const char* shelf, int32_t type, int32_t num)
{
    SetGood action;
    action.set_shelfid(shelf);
    action.set_typeid_(type);
    action.set_num(num);
    return action;
}

void TwoRestocksPending(HandlerHarness& h)
{
    InStore2(h);
    h.session.restock_queue = {Restock("s1", 30001, 20), Restock("s2", 30301, 5)};
    h.session.pending_restocks = 2;
    h.session.state.bag[30001].set_count(100);
}

void SevenGuestsWelcomed(HandlerHarness& h)
{
    h.session.group_guest_count = 7;
}

void ExpectEvents(HandlerHarness& h, const std::vector<TimedEvent>& expected)
{
    ASSERT_EQ(h.session.events.size(), expected.size());
    const int32_t now = static_cast<int32_t>(h.clock.NowSeconds());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.session.events[i].type, expected[i].type);
        EXPECT_EQ(h.session.events[i].due_time, now + expected[i].due_time);
        EXPECT_EQ(h.session.events[i].text, expected[i].text);
        EXPECT_EQ(h.session.events[i].key, expected[i].key);
    }
}

const ItemOnMap& Item(HandlerHarness& h, const std::string& id)
{
    const ItemOnMap* item = h.session.state.FindShelf(id);
    EXPECT_NE(item, nullptr) << id;
    static const ItemOnMap none;
    return item != nullptr ? *item : none;
}

bool StatsAre(const WelcomeStats& s, int32_t gold, int32_t exp, int32_t perfect, int32_t welcomes, int32_t praise)
{
    return s.gold == gold && s.exp == exp && s.perfect == perfect && s.welcomes == welcomes && s.praise == praise;
}

const HandlerCase kCases[] = {
    {"player info ends the first wait", {{"MsePlayerInfo", "MsePlayerInfo"}}, 2, NoSetup,
     {"更新用户信息成功！"}, 3, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.state.have_player, 1);
         EXPECT_EQ(h.session.state.player.name(), "店长小王");
         EXPECT_EQ(h.pages.calls, std::vector<std::string>{"ShowPlayer"});
         EXPECT_EQ(h.pages.storeIndex, -1);
         EXPECT_EQ(h.pages.player.mapcnt(), 3);
     }},
    {"player info at another step", {{"MsePlayerInfo", "MsePlayerInfo"}}, 5, NoSetup,
     {"更新用户信息成功！"}, 5, {}, NoCheck},
    {"map info stores the store under its index", {{"MseMapInfo", "MseMapInfo.store2"}}, 7, NoSetup,
     {"加载场景信息成功！"}, 7, {"MceMapDetail"},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.scene_index, 2);
         EXPECT_EQ(h.session.state.have_scene, 1);
         ASSERT_TRUE(h.session.state.scenes->Find(2).has_value());
         EXPECT_EQ(h.session.state.scenes->Find(2)->items_size(), 3);
         EXPECT_EQ(h.session.state.scenes->Size(), 1u);
         EXPECT_EQ(h.pages.calls, (std::vector<std::string>{"ShowScene", "ShowCurrentStore"}));
         EXPECT_EQ(h.pages.storeIndex, 2);
     }},
    {"map detail ends the wait after a switch", {{"MseMapDetail", "MseMapDetail"}}, 5, NoSetup, {}, 6, {}, NoCheck},
    {"map detail at another step", {{"MseMapDetail", ""}}, 7, NoSetup, {}, 7, {}, NoCheck},
    {"store selected while no switch is awaited", {{"MseSelectMap", ""}}, 22,
     [](HandlerHarness& h) { h.session.state.have_scene = 1; }, {}, 22, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.session.state.have_scene, 1); }},
    {"store selected", {{"MseSelectMap", ""}}, 23,
     [](HandlerHarness& h) { h.session.state.have_scene = h.session.state.have_prices = h.session.state.have_tycoons = 1; }, {}, 5,
     {"MceMapDetail"},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.state.have_scene + h.session.state.have_prices + h.session.state.have_tycoons, 0);
         EXPECT_EQ(h.session.state.have_player + h.session.state.have_bag, 2);
     }},
    {"authenticated", {{"MseAuthState", ""}}, 2, NoSetup, {"连接服务器成功！"}, 2, {"MceInit"}, NoCheck},
    {"prices and paths replace their members", {{"MsePriceList", "MsePriceList"}, {"MsePathFind", "MsePathFind"}}, 3,
     NoSetup, {}, 3, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.state.have_prices, 1);
         EXPECT_EQ(h.session.state.prices.prices_size(), 2);
         EXPECT_EQ(h.session.state.paths.path(0).route_size(), 2);
     }},
    {"goods bought", {{"MseBuyGood", "MseBuyGood.ok"}}, 8,
     [](HandlerHarness& h) { h.session.state.bag[30001].set_count(40); },
     {"【进货】成功！购买了 【数量100 苹果】,【数量50 香蕉】,【金币 -500】"}, 9, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.state.bag[30001].count(), 140);
         EXPECT_EQ(h.session.state.bag[30002].count(), 50) << "a new entry holds the bought count";
         EXPECT_EQ(h.session.state.player.money(), 4200);
     }},
    {"buying failed", {{"MseBuyGood", "MseBuyGood.failed"}}, 8,
     [](HandlerHarness& h) { h.session.state.player.set_money(77); }, {"【进货】失败！3"}, 9, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.session.state.player.money(), 77); }},
    {"first of two restock answers", {{"MseSetGood", "MseSetGood.ok"}}, 11, TwoRestocksPending,
     {"【补货成功】！ 给 3级【水果货架】 补充了 20 个【苹果】"}, 11, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.pending_restocks, 1);
         EXPECT_EQ(h.session.restock_queue.size(), 1u);
         EXPECT_EQ(h.session.state.bag[30001].count(), 80);
         EXPECT_EQ(Item(h, "s1").goodscount(), 30);
     }},
    {"second restock answer ends the wait", {{"MseSetGood", "MseSetGood.ok"}, {"MseSetGood", "MseSetGood.ok"}}, 11,
     TwoRestocksPending,
     {"【补货成功】！ 给 3级【水果货架】 补充了 20 个【苹果】", "【补货成功】！ 给 5级【体育用品货架】 补充了 5 个【乒乓球】"},
     12, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.pending_restocks, 0);
         EXPECT_TRUE(h.session.restock_queue.empty());
         EXPECT_EQ(h.session.state.bag.count(30301), 0u) << "goods not in the bag stay out of it";
         EXPECT_EQ(Item(h, "s2").goodsid(), 30301) << "the empty shelf holds what was put up";
         EXPECT_EQ(Item(h, "s2").goodscount(), 5);
     }},
    {"restock with better goods replaces the shelf's", {{"MseSetGood", "MseSetGood.ok"}}, 11,
     [](HandlerHarness& h) {
         InStore2(h);
         h.session.restock_queue = {Restock("s1", 30002, 100)};
         h.session.pending_restocks = 1;
     },
     {"【补货成功】！ 给 3级【水果货架】 补充了 100 个【香蕉】"}, 12, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(Item(h, "s1").goodsid(), 30002);
         EXPECT_EQ(Item(h, "s1").goodscount(), 100) << "the 10 apples are no longer on it";
     }},
    {"restock of an unknown shelf, then a failed one", {{"MseSetGood", "MseSetGood.ok"}, {"MseSetGood", "MseSetGood.failed"}},
     11,
     [](HandlerHarness& h) {
         InStore2(h);
         h.session.restock_queue = {Restock("zz", 30001, 4), Restock("s1", 30001, 4)};
         h.session.pending_restocks = 2;
     },
     {"【补货成功】！ 给 0级【水果货架】 补充了 4 个【苹果】", "补货失败！code:7"}, 12, {},
     [](HandlerHarness& h) {
         EXPECT_TRUE(h.session.state.bag.empty());
         EXPECT_EQ(Item(h, "s1").goodscount(), 10);
     }},
    {"restock answers without a request", {{"MseSetGood", "MseSetGood.ok"}, {"MseSetGood", "MseSetGood.failed"}}, 11,
     NoSetup, {"【补货成功】！", "补货失败！code:7"}, 11, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.session.pending_restocks, 0); }},
    {"end of group buying before it is awaited", {{"MseEndGroupBuying", "MseEndGroupBuying.unhappy"}}, 19,
     SevenGuestsWelcomed, {}, 19, {},
     [](HandlerHarness& h) {
         EXPECT_TRUE(StatsAre(h.session.welcome_stats, 0, 0, 0, 0, 0));
         EXPECT_EQ(h.panel.statsShown, 0);
         EXPECT_FALSE(h.session.state.player.has_totalmoney());
     }},
    {"imperfect welcome", {{"MseEndGroupBuying", "MseEndGroupBuying.unhappy"}}, 20, SevenGuestsWelcomed,
     {"【迎宾】完成！满意度：5,有2个顾客不满意！", "【口碑 +3 (+1)】【经验 +20 (+7)】【金币 +300 (+50)】"}, 21, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.bad_welcomes, 1);
         EXPECT_TRUE(StatsAre(h.session.welcome_stats, 350, 27, 0, 1, 4));
         EXPECT_EQ(h.panel.statsShown, 1);
         EXPECT_TRUE(StatsAre(h.panel.lastStats, 350, 27, 0, 1, 4));
         EXPECT_EQ(h.session.state.player.totalmoney(), 99999);
         EXPECT_EQ(h.session.state.player.exp(), 1234);
         EXPECT_FALSE(h.session.state.player.has_publicpraise()) << "0 is no new value";
         EXPECT_EQ(h.panel.toggles, 0);
     }},
    {"perfect tycoon welcome with awards", {{"MseEndGroupBuying", "MseEndGroupBuying.tycoon"}}, 20, SevenGuestsWelcomed,
     {"【迎接大亨】完成！完美迎宾！", "【口碑 +10 (+0)】【经验 +100 (+0)】【金币 +2000 (+0)】",
      "获得【礼品券 +2】【金币 +500】【未知 +1】"},
     21, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.bad_welcomes, 0);
         EXPECT_TRUE(StatsAre(h.session.welcome_stats, 2000, 100, 1, 1, 10));
     }},
    {"third imperfect welcome pauses the account", {{"MseEndGroupBuying", "MseEndGroupBuying.unhappy"}}, 20,
     [](HandlerHarness& h) {
         SevenGuestsWelcomed(h);
         h.session.bad_welcomes = 2;
     },
     {"【迎宾】完成！满意度：5,有2个顾客不满意！", "【口碑 +3 (+1)】【经验 +20 (+7)】【金币 +300 (+50)】"}, 21, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.panel.toggles, 1);
         EXPECT_EQ(h.session.bad_welcomes, 0);
     }},
    {"a limit of 0 pauses after a perfect welcome too", {{"MseEndGroupBuying", "MseEndGroupBuying.tycoon"}}, 20,
     [](HandlerHarness& h) {
         SevenGuestsWelcomed(h);
         h.settings.bad_group_buy_pause = 0;
     },
     {"【迎接大亨】完成！完美迎宾！", "【口碑 +10 (+0)】【经验 +100 (+0)】【金币 +2000 (+0)】",
      "获得【礼品券 +2】【金币 +500】【未知 +1】"},
     21, {}, [](HandlerHarness& h) { EXPECT_EQ(h.panel.toggles, 1); }},
    {"visit sends the helps left before its line", {{"MseVisit", "MseVisit"}}, 23,
     [](HandlerHarness& h) { AddFriend(h.session, "F1", "阿一"); }, {"访问好友【阿一】..."}, 25,
     {"MceHelpFriendFake", "MceHelpFriendFake", "MceHelpFriendFake"},
     [](HandlerHarness& h) {
         EXPECT_GT(h.panel.requestLengthAtLine.at(0), 0) << "the line came before the helps";
         EXPECT_EQ(h.session.state.friends.Size(), 1u);
     }},
    {"visit announcing more helps than a day has", {{"MseVisit", "MseVisit.greedy"}}, 23, NoSetup, {"访问好友【F1】..."}, 25,
     std::vector<std::string>(10, "MceHelpFriendFake"), NoCheck},
    {"visit of a uid not among the friends", {{"MseVisit", "MseVisit.stranger"}}, 7, NoSetup, {"访问好友【F9】..."}, 25, {},
     [](HandlerHarness& h) { EXPECT_TRUE(h.session.state.friends.Empty()); }},
    {"fresh shelves replace by id and add the new", {{"MseFreshShelf", "MseFreshShelf"}}, 7, InStore2, {}, 7, {},
     [](HandlerHarness& h) {
         const MseMapInfo& scene = h.session.state.scene;
         ASSERT_EQ(scene.items_size(), 4);
         EXPECT_EQ(scene.items(1).id(), "s1");
         EXPECT_EQ(scene.items(1).propid(), 10004);
         EXPECT_EQ(scene.items(1).goodscount(), 40);
         EXPECT_EQ(scene.items(3).id(), "s9");
     }},
    {"group buying started", {{"MseStartGroupBuying", "MseStartGroupBuying.ok"}}, 14, NoSetup, {"开始迎客！"}, 15, {},
     NoCheck},
    {"group buying answer with err 0", {{"MseStartGroupBuying", "MseStartGroupBuying.err0"}}, 14, NoSetup, {}, 15, {},
     NoCheck},
    {"group buying refused", {{"MseStartGroupBuying", "MseStartGroupBuying.err7"}}, 17, NoSetup,
     {"【迎宾】失败！超市里垃圾太多，需要清理才能迎接客人。"}, 18, {}, NoCheck},
    {"group buying refused for an unlisted reason", {{"MseStartGroupBuying", "MseStartGroupBuying.err9"}}, 17, NoSetup,
     {}, 18, {}, NoCheck},
    {"customers arrive", {{"MseAddGuests", "MseAddGuests"}}, 7, InStore2, {"更新 生活物语超市 的顾客信息"}, 7, {},
     [](HandlerHarness& h) {
         ExpectEvents(h, {{TimedEvent::kCustomersArrive, 30, "", 2}});
         EXPECT_EQ(h.session.state.customers.guest_size(), 2);
         EXPECT_EQ(h.pages.calls, (std::vector<std::string>{"ShowEvents", "ShowCustomers"}));
         EXPECT_EQ(h.pages.storeIndex, 2);
         EXPECT_EQ(h.session.rescan_requested, 0);
     }},
    {"customers after the round ended ask for a rescan", {{"MseAddGuests", "MseAddGuests"}}, 28, NoSetup,
     {"更新 未知 的顾客信息"}, 28, {}, [](HandlerHarness& h) { EXPECT_EQ(h.session.rescan_requested, 1); }},
    {"tycoons", {{"MseActivetyGuest", "MseActivetyGuest"}}, 7, NoSetup, {}, 7, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.state.have_tycoons, 1);
         ExpectEvents(h, {{TimedEvent::kTycoonRefresh, 90, "", 0}});
         EXPECT_EQ(h.pages.tycoons.randguest_size(), 1);
     }},
    {"bag items left out keep their count", {{"MseBagInfo", "MseBagInfo.first"}, {"MseBagInfo", "MseBagInfo.second"}}, 3,
     NoSetup, {}, 3, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.state.have_bag, 1);
         EXPECT_EQ(h.session.state.bag[30001].count(), 40);
         EXPECT_EQ(h.session.state.bag[30002].count(), 9);
         EXPECT_EQ(h.pages.bag.goods_size(), 1);
     }},
    {"friends merge and show by level", {{"MseFriendList", "MseFriendList.first"}, {"MseFriendList", "MseFriendList.second"}},
     3, NoSetup, {}, 3, {},
     [](HandlerHarness& h) {
         ASSERT_EQ(h.session.state.friends.Size(), 3u);
         ASSERT_NE(h.session.state.friends.Find("F1"), nullptr);
         EXPECT_EQ(h.session.state.friends.Find("F1")->nickname, "阿一改名");
         std::vector<std::string> shown;
         for (const FriendEntry& f : h.pages.friends)
             shown.push_back(f.uid);
         EXPECT_EQ(shown, (std::vector<std::string>{"F2", "F3", "F1"}));
     }},
    {"unlocked guests' needs", {{"MseUnLockInfo", "MseUnLockInfo"}}, 2, NoSetup, {}, 2, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.state.have_unlock, 1);
         EXPECT_EQ(h.session.state.needed_goods, (std::set<int32_t>{0, 1, 6}));
     }},
    {"shelf upgraded", {{"MseShelfLevelUp", "MseShelfLevelUp.ok"}}, 7, InStore2,
     {"【升级货架】成功！升级为 6级【6级日用品货架】"}, 7, {},
     [](HandlerHarness& h) {
         ExpectEvents(h, {{TimedEvent::kWorkerRested, 3000, "s2", 0}});
         EXPECT_EQ(Item(h, "s2").propid(), 10206);
         ASSERT_TRUE(h.session.state.scenes->Find(2).has_value());
         EXPECT_EQ(h.session.state.scenes->Find(2)->items(2).propid(), 10206);
     }},
    {"shelf upgrade refused", {{"MseShelfLevelUp", "MseShelfLevelUp.failed"}}, 7, InStore2, {"升级货架失败！"}, 7, {},
     [](HandlerHarness& h) {
         EXPECT_TRUE(h.session.events.empty());
         EXPECT_EQ(Item(h, "s2").propid(), 10205);
     }},
    {"upgrade of a shelf not in the store", {{"MseShelfLevelUp", "MseShelfLevelUp.unknown"}}, 7, InStore2,
     {"【升级货架】成功！升级为 6级【6级日用品货架】"}, 7, {},
     [](HandlerHarness& h) {
         EXPECT_TRUE(h.session.events.empty());
         EXPECT_EQ(h.session.state.scenes->Size(), 0u);
     }},
    // A free worker starts shelf upgrading, which finds too little gold.
    {"upgrade queue", {{"MseShelfLevelUpList", "MseShelfLevelUpList"}}, 7, InStore2,
     {"您当前金币小于 20000 ,【暂不升级货架】! [ 可在设置中调整该数值 ]"}, 7, {},
     [](HandlerHarness& h) {
         ExpectEvents(h, {{TimedEvent::kWorkerRested, 100, "s1", 0}});
         EXPECT_EQ(h.pages.queue.details_size(), 3);
     }},
    {"help with the day's rewards used up", {{"MseHelpFriendFake", "MseHelpFriendFake.full"}}, 23,
     [](HandlerHarness& h) {
         h.session.visit_list.resize(3);
         h.session.visit_cursor = 1;
     },
     {"给好友帮忙,【金币 +150】【顾客 +2】", "今日【10次】的顾客奖励已【领取完毕】！！"}, 23, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.visit_cursor, 3u);
         EXPECT_EQ(h.session.welcome_stats.gold, 150);
         EXPECT_EQ(h.panel.statsShown, 0);
     }},
    {"help refused", {{"MseHelpFriendFake", "MseHelpFriendFake.failed"}}, 23, NoSetup, {}, 23, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.session.welcome_stats.gold, 0); }},
    {"daily gift", {{"MsePopUp", "MsePopUp.gift"}, {"MsePopUp", "MsePopUp.other"}}, 3, NoSetup,
     {"【领取礼包】成功！【金币 +1000】【苹果 +5】【香蕉 +0】"}, 3, {}, NoCheck},
    {"idle tycoons' rewards", {{"MseIdleBossOnMapInfo", "MseIdleBossOnMapInfo"}}, 7, NoSetup, {}, 7,
     {"MceIdleBossReward", "MceIdleBossReward"}, NoCheck},
    {"idle tycoons' rewards switched off", {{"MseIdleBossOnMapInfo", "MseIdleBossOnMapInfo"}}, 7,
     [](HandlerHarness& h) { h.settings.auto_boss_ext_award = 0; }, {}, 7, {}, NoCheck},
    {"idle tycoon reward", {{"MseIdleBossReward", "MseIdleBossReward"}}, 7, NoSetup,
     {"获取大亨【额外收益】成功！【大亨友好度 +3】【礼品券 +1】"}, 7, {}, NoCheck},
    {"tycoon friendliness", {{"MseFriendPointInfo", "MseFriendPointInfo"}}, 7, NoSetup, {}, 7, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.pages.friendPoints.famouslvl(), 2); }},
};

TEST(Handlers, TableOfCases)
{
    for (const HandlerCase& c : kCases) {
        SCOPED_TRACE(c.title);
        HandlerHarness h;
        h.session.ResumeRoundAt(c.stepBefore);
        c.setup(h);
        for (const Sent& message : c.messages) {
            const std::string body = message.fixture.empty() ? "" : HandlerHarness::Fixture(message.fixture);
            EXPECT_EQ(h.Dispatch(message.message, body), 0) << message.message;
        }
        EXPECT_EQ(h.panel.Lines(), c.lines);
        EXPECT_EQ(h.session.RoundStep(), c.stepAfter);
        EXPECT_EQ(h.SentNames(), c.requests);
        c.check(h);
    }
}

TEST(Handlers, RequestsSentCarryTheirFields)
{
    HandlerHarness h;
    h.session.ResumeRoundAt(23);
    ASSERT_EQ(h.Dispatch("MseVisit", HandlerHarness::Fixture("MseVisit")), 0);
    for (const SentRequest& request : h.Sent()) {
        MceHelpFriendFake help;
        ASSERT_TRUE(help.ParseFromString(request.body));
        EXPECT_EQ(help.uid(), "F1");
        EXPECT_EQ(help.helptype(), 2);
    }
    ASSERT_EQ(h.Dispatch("MseIdleBossOnMapInfo", HandlerHarness::Fixture("MseIdleBossOnMapInfo")), 0);
    std::vector<std::string> ids;
    for (const SentRequest& request : h.Sent()) {
        MceIdleBossReward reward;
        ASSERT_TRUE(reward.ParseFromString(request.body));
        ids.push_back(reward.id());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"b1", "b4"}));
    ASSERT_EQ(h.Dispatch("MseAuthState", ""), 0);
    const std::vector<SentRequest> init = h.Sent();
    ASSERT_EQ(init.size(), 1u);
    EXPECT_TRUE(init[0].body.empty()) << "MceInit goes without a body";
}

// A body cut short in the middle of a field decodes as no message.
TEST(Handlers, UndecodableBodiesAreReportedAndChangeNothing)
{
    const std::string broken("\x0a\x05\x01", 3);
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"MsePlayerInfo", "解析用户信息失败！"},
        {"MseMapInfo", "解析场景信息失败！"},
        {"MseOption", "解析Option失败！"},
        {"MseWheelInfo", "解析WheelInfo失败！"},
        {"MseActivetyGuest", nullptr},
        {"MseAddAchievement", nullptr},
        {"MseAddGuests", nullptr},
        {"MseBagInfo", nullptr},
        {"MseBuyGood", nullptr},
        {"MseEndGroupBuying", nullptr},
        {"MseFreshShelf", nullptr},
        {"MseFriendBusInfo", nullptr},
        {"MseFriendList", nullptr},
        {"MseGiftPacketList", nullptr},
        {"MseGusetBoxInfo", nullptr},
        {"MseHelpFriendFake", nullptr},
        {"MseLimit", nullptr},
        {"MseMapDetail", nullptr},
        {"MsePathFind", nullptr},
        {"MsePopUp", nullptr},
        {"MsePriceList", nullptr},
        {"MseRecentlyConsumeActions", nullptr},
        {"MseSetGood", nullptr},
        {"MseShelfLevelUp", nullptr},
        {"MseShelfLevelUpList", nullptr},
        {"MseSpecialGuest", nullptr},
        {"MseStartGroupBuying", nullptr},
        {"MseTodayPickCount", nullptr},
        {"MseUnLockInfo", nullptr},
        {"MseVisit", nullptr},
        {"MseFriendPointInfo", nullptr},
        {"MseIdleBossOnMapInfo", nullptr},
        {"MseIdleBossReward", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        HandlerHarness h;
        // Each handler would advance this step: the end of group buying is
        // only read at 20, and the other steps stay unmatched.
        h.session.ResumeRoundAt(20);
        h.session.restock_queue = {Restock("s1", 30001, 1)};
        h.session.pending_restocks = 1;
        EXPECT_EQ(h.Dispatch(c.message, broken), -1);
        const std::string text = c.text != nullptr ? c.text : std::string("解析") + c.message + "信息失败！";
        EXPECT_EQ(h.panel.Lines(), std::vector<std::string>{text});
        EXPECT_EQ(h.session.RoundStep(), 20);
        EXPECT_EQ(h.session.state.have_player + h.session.state.have_scene + h.session.state.have_bag + h.session.state.have_prices +
                      h.session.state.have_unlock + h.session.state.have_tycoons,
            0);
        EXPECT_EQ(h.session.restock_queue.size(), 1u);
        EXPECT_EQ(h.session.pending_restocks, 1);
        EXPECT_TRUE(h.session.events.empty());
        EXPECT_TRUE(h.pages.calls.empty());
        EXPECT_TRUE(h.SentNames().empty());
    }
}

} // namespace

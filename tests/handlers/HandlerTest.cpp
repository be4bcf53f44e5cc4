/*
 * Checks what a server message does to a game session: the lines it logs, the round step it
 * leaves, the requests it sends, and the state and pages it changes. The cases are rows of one
 * table, each run in a fresh harness: set the step, run the setup, forget its traces, dispatch the
 * messages, compare. The row's own check comes last, when the sent requests have already been read
 * and are gone. Two further tests look into the bodies of sent requests and feed the handlers
 * bodies that cannot be decoded.
 */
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

// One row of the table. Lines and requests are compared whole and in order, so an empty list
// asserts that nothing was logged or sent. The step is set before setup runs, so a setup that
// moves it must put it back itself.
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

// Stands in for an empty function: the runner calls setup and check without testing them, and
// calling an empty std::function throws.
void NoSetup(HandlerHarness&) {}

// Friend lists merge by uid, so a second call with another uid adds a friend and leaves the first
// in place.
void AddFriend(GameSession& session, const std::string& uid, const std::string& nickname)
{
    MseFriendList piece;
    FriendInfoLite& entry = *piece.add_friendlist();
    entry.set_uid(uid);
    entry.set_nickname(nickname);
    ASSERT_EQ(Deliver(session, piece), 0);
}
void NoCheck(HandlerHarness&) {}

// Leaves two answers awaited, s1 first. The bag holds apples (30001) but no 30301, so the first
// restock has a count to draw on and the second has none.
void TwoRestocksPending(HandlerHarness& h)
{
    InStore2(h);
    RestocksSent(h, {Restock("s1", 30001, 20), Restock("s2", 30301, 5)});
    BagHolds(h, 30001, 100);
}

// Takes each expected due_time as an offset from now, not as a time: 30 matches an event due at
// NowSeconds() + 30. That is exact only while the clock has not moved since the handler ran. Order
// counts, and a different number of events ends the comparison before an element is read.
void ExpectEvents(HandlerHarness& h, const std::vector<TimedEvent>& expected)
{
    const std::vector<TimedEvent>& events = h.session.Timed().Pending();
    ASSERT_EQ(events.size(), expected.size());
    const int32_t now = static_cast<int32_t>(h.clock.NowSeconds());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].due_time, now + expected[i].due_time);
        EXPECT_EQ(events[i].text, expected[i].text);
        EXPECT_EQ(events[i].key, expected[i].key);
    }
}

// The reference points into the session's current scene, so it must not be kept across another
// message. An id that is not there fails the test and yields an empty static item, which lets the
// caller's comparisons go on.
const ItemOnMap& Item(HandlerHarness& h, const std::string& id)
{
    for (const ItemOnMap& item : h.session.State().scene.items()) {
        if (item.id() == id)
            return item;
    }
    ADD_FAILURE() << id;
    static const ItemOnMap none;
    return none;
}

// Gives 0 for an absent entry as well as for a count of 0; where the difference matters, a row
// asks the bag itself.
int32_t InBag(HandlerHarness& h, int32_t typeId)
{
    const auto found = h.session.State().bag.find(typeId);
    return found != h.session.State().bag.end() ? found->second.count() : 0;
}

bool StatsAre(const WelcomeStats& s, int32_t gold, int32_t exp, int32_t perfect, int32_t welcomes, int32_t praise)
{
    return s.gold == gold && s.exp == exp && s.perfect == perfect && s.welcomes == welcomes && s.praise == praise;
}

// Several messages have a row at the step that waits for them and another at a different step.
// MsePlayerInfo moves step 2 to 3, but at step 5 it logs the same line and leaves the step alone.
const HandlerCase kCases[] = {
    {"player info ends the first wait", {{"MsePlayerInfo", "MsePlayerInfo"}}, 2, NoSetup,
     {"更新用户信息成功！"}, 3, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.State().have_player, 1);
         EXPECT_EQ(h.session.State().player.name(), "店长小王");
         EXPECT_EQ(h.pages.calls, std::vector<std::string>{"ShowPlayer"});
         // The page is given -1 rather than an index; StoredPages takes that as the last store
         // owned, which is index 2 for the 3 stores here.
         EXPECT_EQ(h.pages.storeIndex, -1);
         EXPECT_EQ(h.pages.player.mapcnt(), 3);
     }},
    {"player info at another step", {{"MsePlayerInfo", "MsePlayerInfo"}}, 5, NoSetup,
     {"更新用户信息成功！"}, 5, {}, NoCheck},
    {"map info stores the store under its index", {{"MseMapInfo", "MseMapInfo.store2"}}, 7, NoSetup,
     {"加载场景信息成功！"}, 7, {"MceMapDetail"},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.State().scene_index, 2);
         EXPECT_EQ(h.session.State().have_scene, 1);
         ASSERT_TRUE(h.session.State().scenes->Find(2).has_value());
         EXPECT_EQ(h.session.State().scenes->Find(2)->items_size(), 3);
         EXPECT_EQ(h.session.State().scenes->Size(), 1u);
         EXPECT_EQ(h.pages.calls, (std::vector<std::string>{"ShowScene", "ShowCurrentStore"}));
         EXPECT_EQ(h.pages.storeIndex, 2);
     }},
    {"map detail ends the wait after a switch", {{"MseMapDetail", "MseMapDetail"}}, 5, NoSetup, {}, 6, {}, NoCheck},
    {"map detail at another step", {{"MseMapDetail", ""}}, 7, NoSetup, {}, 7, {}, NoCheck},
    {"store selected while no switch is awaited", {{"MseSelectMap", ""}}, 22,
     InStore2, {}, 22, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.session.State().have_scene, 1); }},
    {"store selected", {{"MseSelectMap", ""}}, 23,
     [](HandlerHarness& h) {
         // Scene, prices and tycoons are loaded first because a new session has none of them, and
         // the check for their removal would pass without any message.
         InStore2(h);
         ASSERT_EQ(h.Dispatch("MsePriceList", HandlerHarness::Fixture("MsePriceList")), 0);
         ASSERT_EQ(h.Dispatch("MseActivetyGuest", HandlerHarness::Fixture("MseActivetyGuest")), 0);
     },
     {}, 5,
     {"MceMapDetail"},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.State().have_scene + h.session.State().have_prices + h.session.State().have_tycoons, 0);
         // Setup delivered neither player nor bag, and both flags start at 0, so a sum of 2 shows
         // that the store switch itself sets them.
         EXPECT_EQ(h.session.State().have_player + h.session.State().have_bag, 2);
     }},
    {"authenticated", {{"MseAuthState", ""}}, 2, NoSetup, {"连接服务器成功！"}, 2, {"MceInit"}, NoCheck},
    {"prices and paths replace their members", {{"MsePriceList", "MsePriceList"}, {"MsePathFind", "MsePathFind"}}, 3,
     NoSetup, {}, 3, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.State().have_prices, 1);
         EXPECT_EQ(h.session.State().prices.prices_size(), 2);
         EXPECT_EQ(h.session.State().paths.path(0).route_size(), 2);
     }},
    {"goods bought", {{"MseBuyGood", "MseBuyGood.ok"}}, 8,
     [](HandlerHarness& h) { BagHolds(h, 30001, 40); },
     {"【进货】成功！购买了 【数量100 苹果】,【数量50 香蕉】,【金币 -500】"}, 9, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(InBag(h, 30001), 140);
         EXPECT_EQ(InBag(h, 30002), 50) << "a new entry holds the bought count";
         // No player was delivered, so 4200 can only come from the answer: the money is taken from
         // it, not worked out by subtracting the 500 spent.
         EXPECT_EQ(h.session.State().player.money(), 4200);
     }},
    {"buying failed", {{"MseBuyGood", "MseBuyGood.failed"}}, 8,
     [](HandlerHarness& h) {
         // Gives the failed answer a value it could wrongly overwrite. The step still goes from 8
         // to 9, so a failed purchase does not hold up the round.
         MsePlayerInfo player;
         player.set_money(77);
         ASSERT_EQ(Deliver(h.session, player), 0);
     },
     {"【进货】失败！3"}, 9, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.session.State().player.money(), 77); }},
    {"first of two restock answers", {{"MseSetGood", "MseSetGood.ok"}}, 11, TwoRestocksPending,
     {"【补货成功】！ 给 3级【水果货架】 补充了 20 个【苹果】"}, 11, {},
     [](HandlerHarness& h) {
         // The answer is matched to the oldest request, 20 apples for s1: the bag goes from 100 to
         // 80 and the shelf from 10 to 30. One request is still open, so the step stays at 11.
         EXPECT_EQ(h.session.Restocking().Pending().size(), 1u);
         EXPECT_EQ(InBag(h, 30001), 80);
         EXPECT_EQ(Item(h, "s1").goodscount(), 30);
     }},
    {"second restock answer ends the wait", {{"MseSetGood", "MseSetGood.ok"}, {"MseSetGood", "MseSetGood.ok"}}, 11,
     TwoRestocksPending,
     {"【补货成功】！ 给 3级【水果货架】 补充了 20 个【苹果】", "【补货成功】！ 给 5级【体育用品货架】 补充了 5 个【乒乓球】"},
     12, {},
     [](HandlerHarness& h) {
         // Settling the last open request is what moves the step to 12. An empty list alone does
         // not: the row with no request at all stays at 11.
         EXPECT_TRUE(h.session.Restocking().Pending().empty());
         EXPECT_EQ(h.session.State().bag.count(30301), 0u) << "goods not in the bag stay out of it";
         EXPECT_EQ(Item(h, "s2").goodsid(), 30301) << "the empty shelf holds what was put up";
         EXPECT_EQ(Item(h, "s2").goodscount(), 5);
     }},
    {"restock with better goods replaces the shelf's", {{"MseSetGood", "MseSetGood.ok"}}, 11,
     [](HandlerHarness& h) {
         InStore2(h);
         // Goods of another type than the 10 apples on s1. Were the counts added up, the shelf
         // would show 110.
         RestocksSent(h, {Restock("s1", 30002, 100)});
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
         // No shelf is called zz, yet its answer is logged, with level 0. The failed answer
         // settles the second request too, so the step reaches 12 while s1 keeps its 10 apples.
         RestocksSent(h, {Restock("zz", 30001, 4), Restock("s1", 30001, 4)});
     },
     {"【补货成功】！ 给 0级【水果货架】 补充了 4 个【苹果】", "补货失败！code:7"}, 12, {},
     [](HandlerHarness& h) {
         EXPECT_TRUE(h.session.State().bag.empty());
         EXPECT_EQ(Item(h, "s1").goodscount(), 10);
     }},
    {"restock answers without a request", {{"MseSetGood", "MseSetGood.ok"}, {"MseSetGood", "MseSetGood.failed"}}, 11,
     NoSetup, {"【补货成功】！", "补货失败！code:7"}, 11, {},
     [](HandlerHarness& h) { EXPECT_TRUE(h.session.Restocking().Pending().empty()); }},
    {"end of group buying before it is awaited", {{"MseEndGroupBuying", "MseEndGroupBuying.unhappy"}}, 19,
     SevenGuestsWelcomed, {}, 19, {},
     [](HandlerHarness& h) {
         // At step 19 the answer is passed over whole: no statistics, no line and no new total,
         // although the group has been welcomed.
         EXPECT_TRUE(StatsAre(h.session.Welcoming().Stats(), 0, 0, 0, 0, 0));
         EXPECT_EQ(h.panel.statsShown, 0);
         EXPECT_FALSE(h.session.State().player.has_totalmoney());
     }},
    {"imperfect welcome", {{"MseEndGroupBuying", "MseEndGroupBuying.unhappy"}}, 20, SevenGuestsWelcomed,
     {"【迎宾】完成！满意度：5,有2个顾客不满意！", "【口碑 +3 (+1)】【经验 +20 (+7)】【金币 +300 (+50)】"}, 21, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.Welcoming().BadWelcomes(), 1);
         // The amounts in brackets are added to the main ones: 300 + 50 gold, 20 + 7 experience
         // and 3 + 1 praise. The 0 and 1 between are perfect welcomes and all welcomes.
         EXPECT_TRUE(StatsAre(h.session.Welcoming().Stats(), 350, 27, 0, 1, 4));
         EXPECT_EQ(h.panel.statsShown, 1);
         EXPECT_TRUE(StatsAre(h.panel.lastStats, 350, 27, 0, 1, 4));
         // The player gets the account's totals from the answer, not the 350 gold and 27
         // experience gained by this welcome.
         EXPECT_EQ(h.session.State().player.totalmoney(), 99999);
         EXPECT_EQ(h.session.State().player.exp(), 1234);
         EXPECT_FALSE(h.session.State().player.has_publicpraise()) << "0 is no new value";
         EXPECT_EQ(h.panel.toggles, 0);
     }},
    {"perfect tycoon welcome with awards", {{"MseEndGroupBuying", "MseEndGroupBuying.tycoon"}}, 20, SevenGuestsWelcomed,
     {"【迎接大亨】完成！完美迎宾！", "【口碑 +10 (+0)】【经验 +100 (+0)】【金币 +2000 (+0)】",
      "获得【礼品券 +2】【金币 +500】【未知 +1】"},
     21, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.Welcoming().BadWelcomes(), 0);
         // The 500 gold among the awards stays out of the statistics, which show 2000 and not
         // 2500.
         EXPECT_TRUE(StatsAre(h.session.Welcoming().Stats(), 2000, 100, 1, 1, 10));
     }},
    {"third imperfect welcome pauses the account", {{"MseEndGroupBuying", "MseEndGroupBuying.unhappy"}}, 20,
     [](HandlerHarness& h) {
         // Two imperfect welcomes before this one.
         for (int i = 0; i < 2; ++i) {
             SevenGuestsWelcomed(h);
             // The answer moves the step to 21, and the end of group buying is read only at 20, so
             // the step is put back for every welcome.
             h.session.ResumeRoundAt(20);
             ASSERT_EQ(h.Dispatch("MseEndGroupBuying", HandlerHarness::Fixture("MseEndGroupBuying.unhappy")), 0);
         }
         ASSERT_EQ(h.session.Welcoming().BadWelcomes(), 2);
         SevenGuestsWelcomed(h);
         h.session.ResumeRoundAt(20);
     },
     {"【迎宾】完成！满意度：5,有2个顾客不满意！", "【口碑 +3 (+1)】【经验 +20 (+7)】【金币 +300 (+50)】"}, 21, {},
     [](HandlerHarness& h) {
         // The third imperfect welcome toggles the scan once and starts the count again from 0.
         // Toggles made during setup were already forgotten.
         EXPECT_EQ(h.panel.toggles, 1);
         EXPECT_EQ(h.session.Welcoming().BadWelcomes(), 0);
     }},
    {"a limit of 0 pauses after a perfect welcome too", {{"MseEndGroupBuying", "MseEndGroupBuying.tycoon"}}, 20,
     [](HandlerHarness& h) {
         SevenGuestsWelcomed(h);
         // A perfect welcome leaves the count of bad ones at 0, and 0 already reaches a limit of
         // 0.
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
         // The visit adds no friend. The line shows the nickname because F1 is known here; in the
         // next two rows the friend is unknown and the uid takes its place.
         EXPECT_EQ(h.session.State().friends.Size(), 1u);
     }},
    {"visit announcing more helps than a day has", {{"MseVisit", "MseVisit.greedy"}}, 23, NoSetup, {"访问好友【F1】..."}, 25,
     std::vector<std::string>(10, "MceHelpFriendFake"), NoCheck},
    {"visit of a uid not among the friends", {{"MseVisit", "MseVisit.stranger"}}, 7, NoSetup, {"访问好友【F9】..."}, 25, {},
     [](HandlerHarness& h) { EXPECT_TRUE(h.session.State().friends.Empty()); }},
    {"fresh shelves replace by id and add the new", {{"MseFreshShelf", "MseFreshShelf"}}, 7, InStore2, {}, 7, {},
     [](HandlerHarness& h) {
         const MseMapInfo& scene = h.session.State().scene;
         // Store 2 has three items. The new s1 takes the old one's place at index 1, and s9 is
         // appended, which makes four.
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
         EXPECT_EQ(h.session.State().customers.guest_size(), 2);
         EXPECT_EQ(h.pages.calls, (std::vector<std::string>{"ShowEvents", "ShowCustomers"}));
         EXPECT_EQ(h.pages.storeIndex, 2);
         // Customers arriving in the middle of a round ask for no rescan; the next row gets one at
         // step 28.
         EXPECT_FALSE(h.session.RescanRequested());
     }},
    {"customers after the round ended ask for a rescan", {{"MseAddGuests", "MseAddGuests"}}, 28, NoSetup,
     {"更新 未知 的顾客信息"}, 28, {}, [](HandlerHarness& h) { EXPECT_TRUE(h.session.RescanRequested()); }},
    {"tycoons", {{"MseActivetyGuest", "MseActivetyGuest"}}, 7, NoSetup, {}, 7, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.State().have_tycoons, 1);
         ExpectEvents(h, {{TimedEvent::kTycoonRefresh, 90, "", 0}});
         EXPECT_EQ(h.pages.tycoons.randguest_size(), 1);
     }},
    {"bag items left out keep their count", {{"MseBagInfo", "MseBagInfo.first"}, {"MseBagInfo", "MseBagInfo.second"}}, 3,
     NoSetup, {}, 3, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.State().have_bag, 1);
         EXPECT_EQ(InBag(h, 30001), 40);
         EXPECT_EQ(InBag(h, 30002), 9);
         // The page is handed the latest message with its single item, while the session's bag
         // holds the merged counts of both.
         EXPECT_EQ(h.pages.bag.goods_size(), 1);
     }},
    {"friends merge and show by level", {{"MseFriendList", "MseFriendList.first"}, {"MseFriendList", "MseFriendList.second"}},
     3, NoSetup, {}, 3, {},
     [](HandlerHarness& h) {
         ASSERT_EQ(h.session.State().friends.Size(), 3u);
         ASSERT_NE(h.session.State().friends.Find("F1"), nullptr);
         EXPECT_EQ(h.session.State().friends.Find("F1")->nickname, "阿一改名");
         std::vector<std::string> shown;
         for (const FriendEntry& f : h.pages.friends)
             shown.push_back(f.uid);
         // The order is compared too: the page gets the friends sorted by level, which puts F1
         // last.
         EXPECT_EQ(shown, (std::vector<std::string>{"F2", "F3", "F1"}));
     }},
    {"unlocked guests' needs", {{"MseUnLockInfo", "MseUnLockInfo"}}, 2, NoSetup, {}, 2, {},
     [](HandlerHarness& h) {
         EXPECT_EQ(h.session.State().have_unlock, 1);
         EXPECT_EQ(h.session.State().needed_goods, (std::set<int32_t>{0, 1, 6}));
     }},
    {"shelf upgraded", {{"MseShelfLevelUp", "MseShelfLevelUp.ok"}}, 7, InStore2,
     {"【升级货架】成功！升级为 6级【6级日用品货架】"}, 7, {},
     [](HandlerHarness& h) {
         ExpectEvents(h, {{TimedEvent::kWorkerRested, 3000, "s2", 0}});
         EXPECT_EQ(Item(h, "s2").propid(), 10206);
         ASSERT_TRUE(h.session.State().scenes->Find(2).has_value());
         // The store is held twice, as the current scene and in scenes under its index. The
         // upgrade has to reach both copies; items(2) is shelf s2.
         EXPECT_EQ(h.session.State().scenes->Find(2)->items(2).propid(), 10206);
     }},
    {"shelf upgrade refused", {{"MseShelfLevelUp", "MseShelfLevelUp.failed"}}, 7, InStore2, {"升级货架失败！"}, 7, {},
     [](HandlerHarness& h) {
         EXPECT_TRUE(h.session.Timed().Pending().empty());
         EXPECT_EQ(Item(h, "s2").propid(), 10205);
     }},
    {"upgrade of a shelf not in the store", {{"MseShelfLevelUp", "MseShelfLevelUp.unknown"}}, 7, InStore2,
     {"【升级货架】成功！升级为 6级【6级日用品货架】"}, 7, {},
     [](HandlerHarness& h) {
         // An unknown shelf still gets the success line, but no event is added and the stored
         // shelves keep their levels.
         EXPECT_TRUE(h.session.Timed().Pending().empty());
         ASSERT_TRUE(h.session.State().scenes->Find(2).has_value());
         EXPECT_EQ(h.session.State().scenes->Find(2)->items(2).propid(), 10205) << "the store is as the map info left it";
     }},
    // A free worker starts shelf upgrading, which finds too little gold.
    {"upgrade queue", {{"MseShelfLevelUpList", "MseShelfLevelUpList"}}, 7, InStore2,
     {"您当前金币小于 20000 ,【暂不升级货架】! [ 可在设置中调整该数值 ]"}, 7, {},
     [](HandlerHarness& h) {
         // Three entries reach the page but only one becomes an event. With no player delivered
         // the gold is 0, below the 20000 of the logged line, so no upgrade is requested.
         ExpectEvents(h, {{TimedEvent::kWorkerRested, 100, "s1", 0}});
         EXPECT_EQ(h.pages.queue.details_size(), 3);
     }},
    {"help with the day's rewards used up", {{"MseHelpFriendFake", "MseHelpFriendFake.full"}}, 23,
     [](HandlerHarness& h) {
         // Three friends to visit, the first visited.
         AddFriend(h.session, "F1", "阿一");
         AddFriend(h.session, "F2", "阿二");
         AddFriend(h.session, "F3", "阿三");
         h.session.Friends().BuildVisitList();
         ASSERT_EQ(h.session.Friends().VisitNext(), 0);
     },
     {"给好友帮忙,【金币 +150】【顾客 +2】", "今日【10次】的顾客奖励已【领取完毕】！！"}, 23, {},
     [](HandlerHarness& h) {
         // Three is the length of the visit list: once the day's rewards are used up, the cursor
         // jumps past the friends not yet visited.
         EXPECT_EQ(h.session.Friends().VisitCursor(), 3u);
         EXPECT_EQ(h.session.Welcoming().Stats().gold, 150);
         // The 150 gold is added to the statistics without the panel being told to show them.
         EXPECT_EQ(h.panel.statsShown, 0);
     }},
    {"help refused", {{"MseHelpFriendFake", "MseHelpFriendFake.failed"}}, 23, NoSetup, {}, 23, {},
     [](HandlerHarness& h) { EXPECT_EQ(h.session.Welcoming().Stats().gold, 0); }},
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
        // Comes before setup so that a setup can end on a step of its own.
        h.session.ResumeRoundAt(c.stepBefore);
        c.setup(h);
        // Setup uses the same routes as the messages under test, so its lines, page calls and
        // requests would otherwise count as the row's.
        h.ForgetSetup();
        for (const Sent& message : c.messages) {
            // Zero bytes are a valid encoding of a protobuf message without required fields, so an
            // empty body is not a decoding error.
            const std::string body = message.fixture.empty() ? "" : HandlerHarness::Fixture(message.fixture);
            EXPECT_EQ(h.Dispatch(message.message, body), 0) << message.message;
        }
        EXPECT_EQ(h.panel.Lines(), c.lines);
        EXPECT_EQ(h.session.RoundStep(), c.stepAfter);
        // Waits for the connection to fall quiet and uses up the requests.
        EXPECT_EQ(h.SentNames(), c.requests);
        c.check(h);
    }
}

TEST(Handlers, RequestsSentCarryTheirFields)
{
    HandlerHarness h;
    h.session.ResumeRoundAt(23);
    ASSERT_EQ(h.Dispatch("MseVisit", HandlerHarness::Fixture("MseVisit")), 0);
    // How many helps go out is settled by the table, which compares requests by name only; here
    // their fields are read.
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
    // The loops above have taken the earlier requests, so what is left belongs to MseAuthState
    // alone.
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
        // Leaves one answer awaited, so that a handler which settled the request before decoding
        // the body would be caught by the check on Pending below.
        RestocksSent(h, {Restock("s1", 30001, 1)});
        // An undecodable body returns -1, whereas an answer that decodes but reports a failure
        // returns 0, as the table's rows show.
        EXPECT_EQ(h.Dispatch(c.message, broken), -1);
        // A null text stands for the common wording built around the message name, as in
        // 解析MseVisit信息失败！; the first four cases have a text of their own.
        const std::string text = c.text != nullptr ? c.text : std::string("解析") + c.message + "信息失败！";
        EXPECT_EQ(h.panel.Lines(), std::vector<std::string>{text});
        EXPECT_EQ(h.session.RoundStep(), 20);
        EXPECT_EQ(h.session.State().have_player + h.session.State().have_scene + h.session.State().have_bag + h.session.State().have_prices +
                      h.session.State().have_unlock + h.session.State().have_tycoons,
            0);
        EXPECT_EQ(h.session.Restocking().Pending().size(), 1u);
        EXPECT_TRUE(h.session.Timed().Pending().empty());
        EXPECT_TRUE(h.pages.calls.empty());
        EXPECT_TRUE(h.SentNames().empty());
    }
}

} // namespace

// The round's state machine, stepped by hand: store switching, friend
// visits, the round end, the wait time-out and the timed events.

#include "RuleSession.h"

#include "model/DisplayNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The steps a session passes through, one Step() each.
std::vector<int> Walk(GameSession& session, int steps)
{
    std::vector<int> seen;
    for (int i = 0; i < steps; ++i) {
        session.Step();
        seen.push_back(session.RoundStep());
    }
    return seen;
}

void SetReceived(GameSession& session)
{
    GameState& state = session.state;
    state.have_player = state.have_bag = state.have_scene = state.have_prices = state.have_unlock = true;
}

void AddFriend(GameSession& session, const std::string& uid, uint32_t level)
{
    MseFriendList piece;
    FriendInfoLite& entry = *piece.add_friendlist();
    entry.set_uid(uid);
    entry.set_level(level);
    session.state.friends.Merge(piece.friendlist());
}

TEST(Round, WithEveryAutomationOffARoundGoesStraightToItsEnd)
{
    RuleSession rig;
    GameSession& session = rig.session;
    AccountSettings& s = rig.settings;
    s.check_auto_buy_goods = s.check_auto_add_goods = s.check_auto_group_buy = s.check_auto_help = 0;
    session.ResumeRoundAt(1);
    EXPECT_EQ(Walk(session, 3), (std::vector<int>{2, 2, 2})) << "waits for the player's information";
    session.ResumeRoundAt(3);
    EXPECT_EQ(Walk(session, 1), std::vector<int>{3}) << "and for the rest of the initial information";
    SetReceived(session);
    session.scene_index = 0;
    EXPECT_EQ(Walk(session, 9), (std::vector<int>{7, 10, 12, 13, 16, 22, 24, 25, 28}));
    EXPECT_EQ(rig.SentCount(command::kMceVist), 0u);
    EXPECT_EQ(rig.SentCount(command::kMcePopUp), 0u);
}

TEST(Round, DailyGiftIsAskedForOnceOnTheFirstLoginOfTheDay)
{
    RuleSession rig;
    GameSession& session = rig.session;
    session.state.player.set_firstlogintoday(true);
    session.ResumeRoundAt(3);
    Walk(session, 2);
    EXPECT_EQ(session.RoundStep(), 3);
    const auto sent = rig.Sent<McePopUp>(command::kMcePopUp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].poptpye(), 4);
}

TEST(Round, AfterAWelcomeTheRoundStaysInTheStoreWhileCustomersWait)
{
    struct Case {
        const char* what;
        int tycoonMode;
        int haveTycoons;
        bool unwelcomedTycoon;
        int total;
        int waiting;
        int next;
    };
    const Case cases[] = {
        {"tycoon: no news yet", 1, 0, true, 0, 0, 21},
        {"tycoon: more to welcome", 1, 1, true, 0, 0, 7},
        {"tycoon: none left, customers next", 1, 1, false, 0, 0, 21},
        {"customers: more waiting", 0, 0, false, 3, 3, 7},
        {"customers: fewer in total than waiting", 0, 0, false, 2, 3, 22},
        {"customers: none", 0, 0, false, 0, 0, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleSession rig;
        GameSession& session = rig.session;
        session.ResumeRoundAt(21);
        session.tycoon_mode = c.tycoonMode;
        session.state.have_tycoons = c.haveTycoons;
        session.state.tycoons.add_randgueststate(c.unwelcomedTycoon ? 0 : 1);
        session.state.customers.set_totalguestcnt(c.total);
        for (int i = 0; i < c.waiting; ++i)
            session.state.customers.add_guest()->set_id(i);
        session.Step();
        EXPECT_EQ(session.RoundStep(), c.next);
        EXPECT_EQ(session.tycoon_mode, c.tycoonMode != 0 && c.haveTycoons == 0 ? 1 : 0);
    }
}

TEST(Round, StoresAreWorkedDownwardsTwelveSecondsApart)
{
    RuleSession rig;
    GameSession& session = rig.session;
    session.state.own_uid = "own-uid";
    session.state.scene.set_mapindex(2);
    session.scene_index = 2;
    rig.clock.Advance(100'500); // mid-second: whole seconds would allow 11.5 s
    session.ResumeRoundAt(22);

    session.Step();
    EXPECT_EQ(session.RoundStep(), 23);
    EXPECT_EQ(session.scene_index, 1);
    ASSERT_TRUE(session.state.scenes->Find(2).has_value()) << "the store left is kept";

    session.ResumeRoundAt(22); // the next store's work is done
    rig.clock.Advance(11'999);
    session.Step();
    EXPECT_EQ(session.RoundStep(), 22) << "just under 12 s after the last switch";
    rig.clock.Advance(1);
    session.Step();
    EXPECT_EQ(session.RoundStep(), 23);
    EXPECT_EQ(session.scene_index, 0);

    session.ResumeRoundAt(22);
    rig.clock.Advance(60'000);
    session.Step();
    EXPECT_EQ(session.RoundStep(), 24) << "store 0 was the last";

    const auto sent = rig.Sent<MceSelectMap>(command::kMceSelectMap);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].index(), 2);
    EXPECT_EQ(sent[1].index(), 1);
    EXPECT_EQ(sent[0].id(), "own-uid");
    const std::vector<std::string> lines = {"正在切换到【" + DisplayNames::StoreName(1) + "】…",
                                            "正在切换到【" + DisplayNames::StoreName(0) + "】…"};
    EXPECT_EQ(rig.panel.Lines(), lines);
}

TEST(Round, FriendsAreVisitedByLevelThenUidUntilTheListOrTheDailyHelpEnds)
{
    for (const bool limitReached : {false, true}) {
        SCOPED_TRACE(limitReached);
        RuleSession rig;
        GameSession& session = rig.session;
        AddFriend(session, "u1", 5);
        AddFriend(session, "u3", 9);
        AddFriend(session, "u2", 9);
        AddFriend(session, "u4", 1);
        session.ResumeRoundAt(24);
        session.Step();
        EXPECT_EQ(session.RoundStep(), 25);
        std::vector<std::string> visited;
        for (int i = 0; i < 6 && session.RoundStep() != 28; ++i) {
            session.Step();
            if (session.RoundStep() == 23) {
                session.ResumeRoundAt(25); // the visit was answered
                if (limitReached && session.visit_cursor == 2)
                    session.visit_cursor = session.visit_list.size();
            }
        }
        EXPECT_EQ(session.RoundStep(), 28);
        for (const MceVist& visit : rig.Sent<MceVist>(command::kMceVist)) {
            visited.push_back(visit.uid());
            EXPECT_FALSE(visit.has_viewmap());
        }
        const std::vector<std::string> expected =
            limitReached ? std::vector<std::string>{"u2", "u3"} : std::vector<std::string>{"u2", "u3", "u1", "u4"};
        EXPECT_EQ(visited, expected);
        // The list is built once per connection.
        AddFriend(session, "u5", 99);
        session.ResumeRoundAt(24);
        session.Step();
        EXPECT_EQ(session.visit_list.size(), 4u);
    }
}

TEST(Round, RoundEndReloadsOnTheFirstTickAfterTheInterval)
{
    RuleSession rig;
    GameSession& session = rig.session;
    rig.settings.rescan_interval = 20;
    session.ResumeRoundAt(28);
    session.Step();
    EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{"一轮扫描结束。 20 分钟后重新扫描！"});
    rig.clock.Advance(1'200'000);
    session.Step();
    EXPECT_EQ(session.reload_requested, 0) << "1200 s is not more than the interval";
    rig.clock.Advance(1'000);
    session.Step();
    EXPECT_EQ(session.reload_requested, 1);
    EXPECT_EQ(rig.panel.Lines().back(), "开始扫描…");
    EXPECT_EQ(rig.panel.Lines().size(), 2u);
    // One round end, however many ticks the pause took.
    const std::vector<SessionEvent> events = rig.panel.Events();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<RoundEnded>(events[0]));
    EXPECT_EQ(std::get<RoundEnded>(events[0]).rescan_minutes, 20);
}

TEST(Round, WaitingStepsTimeOutOnceAfterMoreThan120Seconds)
{
    RuleSession rig;
    GameSession& session = rig.session;
    session.ResumeRoundAt(5);
    session.Step();
    // Heartbeats are no progress.
    for (int i = 0; i < 12; ++i) {
        rig.clock.Advance(10'000);
        session.SendHeartbeat();
    }
    session.Step();
    EXPECT_EQ(session.reload_requested, 0);
    rig.clock.Advance(1'000);
    session.Step();
    EXPECT_EQ(session.reload_requested, 1);
    session.reload_requested = 0;
    rig.clock.Advance(1'000);
    session.Step();
    EXPECT_EQ(session.reload_requested, 0) << "the watch starts over";
    EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{"等待超时，正在重新加载..."});
}

TEST(Round, ALongRunOfAnsweredVisitsIsProgressNotAWait)
{
    RuleSession rig;
    GameSession& session = rig.session;
    for (int i = 0; i < 400; ++i)
        AddFriend(session, "u" + std::to_string(1000 + i), 1);
    session.ResumeRoundAt(24);
    session.Step();
    // One visit per 500 ms tick, each answered before the next tick: 200 s
    // at the visits' step, always progressing.
    while (session.RoundStep() != 28 && session.reload_requested == 0) {
        session.Step();
        if (session.RoundStep() == 23)
            session.ResumeRoundAt(25);
        rig.clock.Advance(500);
    }
    EXPECT_EQ(session.RoundStep(), 28);
    EXPECT_EQ(session.visit_cursor, 400u);
    EXPECT_EQ(session.reload_requested, 0);
}

// Two steps that do work on each tick also wait for the server; a lost
// connection must not leave them waiting for ever.
TEST(Round, StepsWaitingForTheServerTimeOutLikeAWait)
{
    const struct {
        const char* name;
        int step;
        std::function<void(GameSession&)> prepare;
    } cases[] = {
        {"the rest of the initial information", 3, [](GameSession& s) { s.state.have_player = true; }},
        {"the tycoons left after a tycoon's welcome", 21, [](GameSession& s) { s.tycoon_mode = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuleSession rig;
        GameSession& session = rig.session;
        session.ResumeRoundAt(c.step);
        c.prepare(session);
        session.Step();
        rig.clock.Advance(121'000);
        session.Step();
        EXPECT_EQ(session.RoundStep(), c.step);
        EXPECT_EQ(session.reload_requested, 1);
        EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{"等待超时，正在重新加载..."});
    }
}

TEST(Round, DueEventsAreServedOnePerTickEarliestFirst)
{
    RuleSession rig;
    GameSession& session = rig.session;
    session.ResumeRoundAt(26);
    session.state.player.set_money(1'000'000); // enough to look for a shelf to upgrade
    rig.clock.Advance(500); // mid-second: whole seconds would serve the 2 s event after 1.5 s
    session.AddTimedEvent(4, "", 5, 0);
    session.AddTimedEvent(3, "", 2, 1);
    MceEndGroupBuyingEx end;
    end.set_groupbuyid(8);
    session.AddTimedEvent(1, end.SerializeAsString(), 7, 0);
    session.AddTimedEvent(2, "shelf", 9, 0);
    session.Step();
    rig.clock.Advance(1'999);
    session.Step();
    EXPECT_TRUE(rig.panel.Lines().empty()) << "nothing due yet";

    rig.clock.Advance(10'000);
    Walk(session, 4);
    const std::vector<std::string> lines = {"一批顾客到了,检查是否可迎接", "大亨刷新了,检查是否有满足迎接条件的大亨",
                                            "工人休息时间结束,检查是否有货架可升级"};
    EXPECT_EQ(rig.panel.Lines(), lines);
    EXPECT_TRUE(session.events.empty());
    const auto sent = rig.Sent<MceEndGroupBuyingEx>(command::kMceEndGroupBuyingEx);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].groupbuyid(), 8);

    // Customers who came during the round start the next one only once
    // the round has ended.
    EXPECT_EQ(session.rescan_requested, 1);
    EXPECT_EQ(session.reload_requested, 0);
    session.ResumeRoundAt(28);
    session.Step();
    EXPECT_EQ(session.reload_requested, 1);
    EXPECT_EQ(session.rescan_requested, 0);
}

} // namespace

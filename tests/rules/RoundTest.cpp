// The round's state machine, stepped by hand: store switching, friend
// visits, the round end, the wait time-out and the timed events.

#include "RuleSession.h"

#include "model/DisplayNames.h"
#include "tests/support/Deliver.h"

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

// The player, store 0, the bag, the prices and the unlocks arrive.
void SetReceived(GameSession& session)
{
    ASSERT_EQ(Deliver(session, MsePlayerInfo()), 0);
    ASSERT_EQ(Deliver(session, MseMapInfo()), 0);
    ASSERT_EQ(Deliver(session, MseBagInfo()), 0);
    ASSERT_EQ(Deliver(session, MsePriceList()), 0);
    ASSERT_EQ(Deliver(session, MseUnLockInfo()), 0);
}

void AddFriend(GameSession& session, const std::string& uid, uint32_t level)
{
    MseFriendList piece;
    FriendInfoLite& entry = *piece.add_friendlist();
    entry.set_uid(uid);
    entry.set_level(level);
    ASSERT_EQ(Deliver(session, piece), 0);
}

// The round's welcome in progress is a tycoon's: its group has started.
void TycoonGroupStarted(GameSession& session)
{
    session.ResumeRoundAt(kStepTycoonGroupStarted);
    session.Step();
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
    EXPECT_EQ(Walk(session, 9), (std::vector<int>{7, 10, 12, 13, 16, 22, 24, 25, 28}));
    EXPECT_EQ(rig.SentCount(command::kMceVist), 0u);
    EXPECT_EQ(rig.SentCount(command::kMcePopUp), 0u);
}

TEST(Round, DailyGiftIsAskedForOnceOnTheFirstLoginOfTheDay)
{
    RuleSession rig;
    GameSession& session = rig.session;
    MsePlayerInfo player;
    player.set_firstlogintoday(true);
    session.ResumeRoundAt(3);
    ASSERT_EQ(Deliver(session, player), 0);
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
        if (c.tycoonMode != 0)
            TycoonGroupStarted(session);
        if (c.haveTycoons != 0) {
            MseActivetyGuest tycoons;
            tycoons.add_randgueststate(c.unwelcomedTycoon ? 0 : 1);
            ASSERT_EQ(Deliver(session, tycoons), 0);
        }
        MseAddGuests customers;
        customers.set_totalguestcnt(c.total);
        for (int i = 0; i < c.waiting; ++i)
            customers.add_guest()->set_id(i);
        ASSERT_EQ(Deliver(session, customers), 0);
        session.ResumeRoundAt(21);
        session.Step();
        EXPECT_EQ(session.RoundStep(), c.next);
        EXPECT_EQ(session.Welcoming().TycoonMode(), c.tycoonMode != 0 && c.haveTycoons == 0);
    }
}

TEST(Round, StoresAreWorkedDownwardsTwelveSecondsApart)
{
    RuleSession rig;
    GameSession& session = rig.session;
    session.SetOwnUid("own-uid");
    MseMapInfo store;
    store.set_mapindex(2);
    ASSERT_EQ(Deliver(session, store), 0);
    // A shelf that came after the store was seen: the store left must be
    // kept as it is when left.
    MseFreshShelf fresh;
    fresh.add_items()->set_id("fresh");
    ASSERT_EQ(Deliver(session, fresh), 0);
    rig.panel.Clear();
    rig.clock.Advance(100'500); // mid-second: whole seconds would allow 11.5 s
    session.ResumeRoundAt(22);

    session.Step();
    EXPECT_EQ(session.RoundStep(), 23);
    EXPECT_EQ(session.State().scene_index, 1);
    ASSERT_TRUE(session.State().scenes->Find(2).has_value()) << "the store left is kept";
    EXPECT_EQ(session.State().scenes->Find(2)->items_size(), 1);

    session.ResumeRoundAt(22); // the next store's work is done
    rig.clock.Advance(11'999);
    session.Step();
    EXPECT_EQ(session.RoundStep(), 22) << "just under 12 s after the last switch";
    rig.clock.Advance(1);
    session.Step();
    EXPECT_EQ(session.RoundStep(), 23);
    EXPECT_EQ(session.State().scene_index, 0);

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
                if (limitReached && session.Friends().VisitCursor() == 2) {
                    MseHelpFriendFake full;
                    full.set_succ(true);
                    full.set_showfulltips(true);
                    ASSERT_EQ(Deliver(session, full), 0);
                }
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
        EXPECT_EQ(session.Friends().VisitList().size(), 4u);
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
    EXPECT_FALSE(session.ReloadRequested()) << "1200 s is not more than the interval";
    rig.clock.Advance(1'000);
    session.Step();
    EXPECT_TRUE(session.ReloadRequested());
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
    EXPECT_FALSE(session.ReloadRequested());
    rig.clock.Advance(1'000);
    session.Step();
    EXPECT_TRUE(session.ReloadRequested());
    session.TakeReloadRequest();
    rig.clock.Advance(1'000);
    session.Step();
    EXPECT_FALSE(session.ReloadRequested()) << "the watch starts over";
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
    while (session.RoundStep() != 28 && !session.ReloadRequested()) {
        session.Step();
        if (session.RoundStep() == 23)
            session.ResumeRoundAt(25);
        rig.clock.Advance(500);
    }
    EXPECT_EQ(session.RoundStep(), 28);
    EXPECT_EQ(session.Friends().VisitCursor(), 400u);
    EXPECT_FALSE(session.ReloadRequested());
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
        {"the rest of the initial information", 3,
         [](GameSession& s) { ASSERT_EQ(Deliver(s, MsePlayerInfo()), 0); }},
        {"the tycoons left after a tycoon's welcome", 21, TycoonGroupStarted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuleSession rig;
        GameSession& session = rig.session;
        c.prepare(session);
        rig.panel.Clear();
        session.ResumeRoundAt(c.step);
        session.Step();
        rig.clock.Advance(121'000);
        session.Step();
        EXPECT_EQ(session.RoundStep(), c.step);
        EXPECT_TRUE(session.ReloadRequested());
        EXPECT_EQ(rig.panel.Lines(), std::vector<std::string>{"等待超时，正在重新加载..."});
    }
}

// A round that only waits says until when its steps have nothing to do, so
// that the ticks before may be skipped: a step at that moment, and not one
// a millisecond before, finds work.
TEST(Round, AWaitingRoundIsIdleExactlyUntilItsNextWork)
{
    const struct {
        const char* name;
        int step;
        // A timed event of this type due this many seconds after the first
        // step; type 0: none.
        int eventType;
        int eventSeconds;
        int64_t idleMs;
    } cases[] = {
        {"the pause before the next round", 28, 0, 0, 1'201'000},
        {"the pause with customers due first", 28, 3, 30, 30'000},
        {"a welcome before its timed end", 20, 1, 40, 40'000},
        {"a welcome whose end comes after the wait time-out", 20, 1, 200, 121'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuleSession rig;
        GameSession& session = rig.session;
        rig.settings.rescan_interval = 20;
        rig.clock.Advance(300); // mid-second: the round's times are whole seconds
        session.ResumeRoundAt(c.step);
        const int64_t first = rig.clock.SteadyMs();
        if (c.eventType != 0)
            session.Timed().Add(c.eventType, "", c.eventSeconds, 1);
        EXPECT_EQ(session.IdleUntilMs(), 0) << "the first step at a wait starts its watch";
        session.Step();
        const int64_t idleUntil = session.IdleUntilMs();
        // A timed event keeps its milliseconds; the round's own times are whole seconds.
        const bool eventFirst = c.idleMs == c.eventSeconds * 1000;
        EXPECT_EQ(idleUntil, (eventFirst ? first : first / 1000 * 1000) + c.idleMs);
        rig.panel.Clear();
        const size_t pending = session.Timed().Pending().size();
        rig.clock.Advance(idleUntil - 1 - rig.clock.SteadyMs());
        session.Step();
        EXPECT_TRUE(rig.panel.Lines().empty()) << "a millisecond early";
        EXPECT_EQ(session.Timed().Pending().size(), pending);
        EXPECT_FALSE(session.ReloadRequested());
        rig.clock.Advance(1);
        session.Step();
        EXPECT_TRUE(!rig.panel.Lines().empty() || session.Timed().Pending().size() < pending) << "due";
    }
}

// Whatever asks for the next step keeps every tick: a reload or a rescan
// asked for, an answer awaited, or a step that works on each tick.
TEST(Round, ARoundWithWorkToDoIsNeverIdle)
{
    RuleSession rig;
    GameSession& session = rig.session;
    session.ResumeRoundAt(28);
    session.Step();
    ASSERT_NE(session.IdleUntilMs(), 0);
    session.RequestReload();
    EXPECT_EQ(session.IdleUntilMs(), 0) << "a reload asked for";
    session.TakeReloadRequest();
    session.Timed().Add(3, "", 0, 1);
    session.Step();
    EXPECT_EQ(session.IdleUntilMs(), 0) << "customers arrived: the next round comes early";
    // 5 and 23 wait for an answer, 20 for the answer to its end's requests.
    for (const int step : {1, 3, 5, 7, 20, 22, 23, 25}) {
        SCOPED_TRACE(step);
        RuleSession fresh;
        fresh.session.ResumeRoundAt(step);
        fresh.session.Step();
        fresh.session.ResumeRoundAt(step);
        EXPECT_EQ(fresh.session.IdleUntilMs(), 0);
    }
}

TEST(Round, DueEventsAreServedOnePerTickEarliestFirst)
{
    RuleSession rig;
    GameSession& session = rig.session;
    session.ResumeRoundAt(26);
    MsePlayerInfo player;
    player.set_money(1'000'000); // enough to look for a shelf to upgrade
    ASSERT_EQ(Deliver(session, player), 0);
    rig.panel.Clear();
    rig.clock.Advance(500); // mid-second: whole seconds would serve the 2 s event after 1.5 s
    session.Timed().Add(4, "", 5, 0);
    session.Timed().Add(3, "", 2, 1);
    MceEndGroupBuyingEx end;
    end.set_groupbuyid(8);
    session.Timed().Add(1, end.SerializeAsString(), 7, 0);
    session.Timed().Add(2, "shelf", 9, 0);
    session.Step();
    rig.clock.Advance(1'999);
    session.Step();
    EXPECT_TRUE(rig.panel.Lines().empty()) << "nothing due yet";

    rig.clock.Advance(10'000);
    Walk(session, 4);
    const std::vector<std::string> lines = {"一批顾客到了,检查是否可迎接", "大亨刷新了,检查是否有满足迎接条件的大亨",
                                            "工人休息时间结束,检查是否有货架可升级"};
    EXPECT_EQ(rig.panel.Lines(), lines);
    EXPECT_TRUE(session.Timed().Pending().empty());
    const auto sent = rig.Sent<MceEndGroupBuyingEx>(command::kMceEndGroupBuyingEx);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].groupbuyid(), 8);

    // Customers who came during the round start the next one only once
    // the round has ended.
    EXPECT_TRUE(session.RescanRequested());
    EXPECT_FALSE(session.ReloadRequested());
    session.ResumeRoundAt(28);
    session.Step();
    EXPECT_TRUE(session.ReloadRequested());
    EXPECT_FALSE(session.RescanRequested());
}

} // namespace

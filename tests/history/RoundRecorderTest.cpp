// A session's events, in the order a round sends them, become one record per
// round however the round ends, and the account's totals.

#include "base/Clock.h"
#include "logic/RoundRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr uint32_t kUin = 20260001;

// Keeps a copy of each record in the order they arrive, so the size tells how many rounds the
// recorder has closed.
class RecordingSink final : public IRoundSink {
public:
    void Add(const RoundRecord& record) override { records.push_back(record); }
    std::vector<RoundRecord> records;
};

// The recorder is built from the clock and the sink's address, and members are initialised in the
// order they are declared, so both must stay above it.
struct Rig {
    ManualClock clock{1'700'000'000'000};
    RecordingSink sink;
    RoundRecorder recorder{kUin, clock, &sink};

    // The clock moves one second before each event, so the first comes a second after the rig's
    // start. Events given straight to the recorder leave the clock where it is.
    void Play(const std::vector<SessionEvent>& events)
    {
        for (const SessionEvent& event : events) {
            clock.Advance(1000);
            recorder.OnEvent(event);
        }
    }
};

// Touches every kind of gain and cost but does not end the round; a test adds the ending itself.
const std::vector<SessionEvent> kRound{
    PlayerSeen{12, 5000, 340},
    GoodsBought{{{30001, 100}, {30002, 50}}, 500},
    ShelfRestocked{30001, 20, 3},
    WelcomeEnded{1, false, 7, 5, 300, 50, 20, 7, 3, 1, {}},
    WelcomeEnded{1, false, 7, 7, 400, 0, 30, 0, 4, 0, {}},
    WelcomeEnded{-1, true, 7, 7, 2000, 0, 100, 0, 10, 0, {}},
    ShelfUpgraded{10206, 6, 800},
    FriendVisited{10, 5},
    FriendHelped{150, 2},
    GiftTaken{1000, {}},
    RewardTaken{{{21000011, 3}}},
};

TEST(RoundRecorder, AFinishedRoundKeepsEveryGainInItsColumnAndThePlayerAtItsEnd)
{
    Rig rig;
    // One second later than now, because Play advances the clock before it sends the first event.
    const int64_t start = rig.clock.NowSeconds() + 1;
    rig.Play(kRound);
    rig.Play({RoundEnded{30}});

    ASSERT_EQ(rig.sink.records.size(), 1u);
    RoundRecord expected;
    expected.uin = kUin;
    expected.startTime = start;
    // The eleven events take the seconds from start to start + 10, and RoundEnded follows at start
    // + 11.
    expected.endTime = start + static_cast<int64_t>(kRound.size());
    expected.end = RoundEnd::Finished;
    // Own and other shares go into one column, summed over both ordinary welcomes: gold 300 + 50 +
    // 400, experience 20 + 7 + 30, praise 3 + 1 + 4.
    expected.goldWelcome = 750, expected.expWelcome = 57, expected.praiseWelcome = 8;
    expected.goldTycoon = 2000, expected.expTycoon = 100, expected.praiseTycoon = 10;
    // Visiting and helping share the help columns: 10 + 150 gold.
    expected.goldHelp = 160, expected.expHelp = 5, expected.goldGift = 1000;
    expected.goldSpentGoods = 500, expected.goldSpentUpgrades = 800;
    expected.goodsBought = 150, expected.goodsShelved = 20;
    // The tycoon had 7 of 7 guests satisfied too, but counts only as a tycoon and not as a perfect
    // welcome.
    expected.welcomesPerfect = 1, expected.welcomesImperfect = 1, expected.tycoonsWelcomed = 1;
    expected.friendsHelped = 1, expected.shelvesUpgraded = 1;
    expected.level = 12;
    // The player's gold follows from what PlayerSeen gave, with every gain added and every cost
    // taken off, which makes 7610.
    expected.gold = 5000 - 500 + 750 + 2000 - 800 + 160 + 1000;
    expected.exp = 340 + 57 + 100 + 5;
    EXPECT_EQ(rig.sink.records[0], expected);

    AccountTotals totals;
    totals.rounds[static_cast<size_t>(RoundEnd::Finished)] = 1;
    totals.welcomesPerfect = 1, totals.welcomesImperfect = 1;
    // Totals hold gains only: 750 + 2000 + 160 + 1000 is 3910, without the 500 and 800 spent.
    totals.gold = 3910, totals.exp = 162, totals.praise = 18;
    EXPECT_EQ(rig.recorder.Totals(), totals);
}

TEST(RoundRecorder, ARoundCutShortIsRecordedWithWhatItDidAndHowItEnded)
{
    const struct {
        const char* name;
        std::function<void(Rig&)> cut;
        RoundEnd end;
    } cases[] = {
        {"lost connection", [](Rig& r) { r.recorder.OnConnectionLost(false); }, RoundEnd::ConnectionLost},
        {"wait time-out", [](Rig& r) { r.recorder.OnEvent(WaitTimedOut{}); }, RoundEnd::WaitTimeout},
        {"stop", [](Rig& r) { r.recorder.EndRound(RoundEnd::Stopped); }, RoundEnd::Stopped},
        {"error", [](Rig& r) { r.recorder.EndRound(RoundEnd::Error); }, RoundEnd::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Each case ends the round by a different call, but the record must hold the same
        // purchase: 10 goods, and 5000 - 100 gold left.
        rig.Play({PlayerSeen{12, 5000, 340}, GoodsBought{{{30001, 10}}, 100}});
        c.cut(rig);
        // Nothing is open any more: a second end records nothing.
        rig.recorder.EndRound(RoundEnd::Stopped);
        ASSERT_EQ(rig.sink.records.size(), 1u);
        EXPECT_EQ(rig.sink.records[0].end, c.end);
        EXPECT_EQ(rig.sink.records[0].goodsBought, 10);
        EXPECT_EQ(rig.sink.records[0].gold, 4900);
        EXPECT_EQ(rig.recorder.Totals().Rounds(c.end), 1u);
    }
}

TEST(RoundRecorder, AReconnectionCountsInTheRoundAfterTheOneItCut)
{
    Rig rig;
    rig.Play({PlayerSeen{12, 5000, 340}});
    // This closes the open round, whose own record keeps 0 reconnections. The count is held until
    // a next round begins.
    rig.recorder.OnConnectionLost(true);
    // Lost again before the next round began: both count in the next one.
    rig.recorder.OnConnectionLost(true);
    rig.Play({PlayerSeen{12, 5000, 340}, RoundEnded{30}});

    // Two records for three endings: the second loss found no open round and wrote none.
    ASSERT_EQ(rig.sink.records.size(), 2u);
    EXPECT_EQ(rig.sink.records[0].reconnections, 0);
    EXPECT_EQ(rig.sink.records[1].reconnections, 2);
    EXPECT_EQ(rig.sink.records[1].end, RoundEnd::Finished);
    const AccountTotals totals = rig.recorder.Totals();
    EXPECT_EQ(totals.reconnections, 2u);
    EXPECT_EQ(totals.Rounds(RoundEnd::ConnectionLost), 1u);
}

TEST(RoundRecorder, TotalsCountTheOpenRoundWithoutRecordingIt)
{
    ManualClock clock;
    // Without a sink the totals must still work, since they do not depend on records being taken.
    RoundRecorder recorder(kUin, clock, nullptr);
    recorder.OnEvent(WelcomeEnded{1, false, 7, 7, 400, 0, 30, 0, 4, 0, {}});
    EXPECT_EQ(recorder.Totals().gold, 400);
    EXPECT_EQ(recorder.Totals().welcomesPerfect, 1u);
    recorder.OnEvent(RoundEnded{30});
    recorder.OnEvent(WelcomeEnded{1, false, 7, 6, 100, 0, 10, 0, 1, 0, {}});
    // The finished round gives 400 and the open one 100. Only the finished one is counted among
    // the rounds, as the other has no kind of end yet.
    const AccountTotals totals = recorder.Totals();
    EXPECT_EQ(totals.gold, 500);
    EXPECT_EQ(totals.welcomesImperfect, 1u);
    EXPECT_EQ(totals.Rounds(RoundEnd::Finished), 1u);
}

} // namespace

// An account plays against the world with its rounds kept in a real
// history.db: what the records say each round earned adds up to what the
// world's ledger says it paid, and a round cut short by a lost connection,
// a wait time-out or a stop is there with how it ended.

#include "E2EFixture.h"

#include "../support/TempDir.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "world/WorldAccount.h"
#include "world/WorldCommands.h"

#include <functional>
#include <limits>
#include <optional>

namespace {

constexpr uint32_t kUin = 10002;

class HistoryE2E : public E2EFixture {
protected:
    void SetUp() override
    {
        writer_ = std::make_unique<HistoryWriter>(HistoryWriterOptions{folder_.Path()});
        rounds = writer_.get();
        E2EFixture::SetUp();
    }
    void TearDown() override
    {
        E2EFixture::TearDown();
        writer_.reset();
    }

    // The player's rounds as history.db holds them, once every round handed
    // over is written.
    std::vector<RoundRecord> Recorded()
    {
        writer_->Flush();
        HistoryStore store;
        std::string message;
        EXPECT_TRUE(store.Open(folder_.Path(), message)) << message;
        return store.Rounds(kUin, 0, std::numeric_limits<int64_t>::max());
    }

private:
    TempDir folder_;
    std::unique_ptr<HistoryWriter> writer_;
};

world::Paid Sum(const std::vector<RoundRecord>& rounds, int64_t RoundRecord::*gold, int64_t RoundRecord::*exp,
                int64_t RoundRecord::*praise)
{
    world::Paid sum;
    for (const RoundRecord& r : rounds) {
        sum.gold += r.*gold;
        sum.exp += r.*exp;
        sum.praise += r.*praise;
    }
    return sum;
}

int64_t Sum(const std::vector<RoundRecord>& rounds, int64_t RoundRecord::*field)
{
    int64_t sum = 0;
    for (const RoundRecord& r : rounds)
        sum += r.*field;
    return sum;
}

TEST_F(HistoryE2E, TheRecordedGainsAreWhatTheWorldPaid)
{
    AddFriends(12);
    Player& p = AddPlayer(kUin, 2);
    StartEngines();
    // Stopped while the second round rests before the next: nothing is on
    // the line that the world paid and the client has not heard of.
    ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 2; }, std::chrono::seconds(50)));
    p.runner->StopScan();

    const std::vector<RoundRecord> rounds = Recorded();
    ASSERT_GE(rounds.size(), 2u);
    EXPECT_EQ(rounds[0].end, RoundEnd::Finished);
    EXPECT_EQ(rounds[1].end, RoundEnd::Finished);
    const world::AccountFigures f = world->Counts().Of(kUin);
    using R = RoundRecord;
    EXPECT_EQ(Sum(rounds, &R::goldWelcome, &R::expWelcome, &R::praiseWelcome), f.Ledger(world::PaidFor::Welcome));
    EXPECT_EQ(Sum(rounds, &R::goldTycoon, &R::expTycoon, &R::praiseTycoon), f.Ledger(world::PaidFor::Tycoon));
    const world::Paid visits = f.Ledger(world::PaidFor::Visit);
    const world::Paid helps = f.Ledger(world::PaidFor::Help);
    EXPECT_EQ(Sum(rounds, &R::goldHelp, &R::expHelp, &R::praiseHelp),
              (world::Paid{visits.gold + helps.gold, visits.exp + helps.exp, 0}));
    EXPECT_EQ(Sum(rounds, &R::goldGift, &R::expGift, &R::praiseGift), f.Ledger(world::PaidFor::Gift));
    EXPECT_GT(Sum(rounds, &R::goldWelcome), 0);
    EXPECT_EQ(Sum(rounds, &R::friendsHelped), world::kDailyHelpLimit);
    EXPECT_EQ(Sum(rounds, &R::welcomesPerfect) + Sum(rounds, &R::tycoonsWelcomed), f.perfectWelcomes);
    EXPECT_EQ(Sum(rounds, &R::welcomesImperfect), f.imperfectWelcomes);
    EXPECT_GT(Sum(rounds, &R::goodsBought), 0);
    EXPECT_GT(Sum(rounds, &R::goldSpentGoods), 0);

    // The runner's totals since its start say the same.
    const AccountTotals totals = p.runner->Totals();
    int64_t gold = 0;
    for (const RoundRecord& r : rounds)
        gold += r.GoldGained();
    EXPECT_EQ(totals.gold, gold);
    EXPECT_EQ(totals.gold, f.goldEarned);
    EXPECT_EQ(totals.Rounds(RoundEnd::Finished), 2u);
    // The player at the end of the last round: as the world keeps the account.
    const std::optional<world::WorldAccount> account = world->Game().Account(kUin);
    ASSERT_TRUE(account);
    const RoundRecord& last = rounds.back();
    EXPECT_EQ(last.level, account->level);
    EXPECT_EQ(last.gold, account->gold);
    EXPECT_EQ(last.exp, account->exp);
}

struct CutCase {
    const char* name;
    world::Faults faults;
    // What the test does to the round once `seen` is logged (null: nothing).
    std::function<void(Player&)> cut;
    std::string seen;
    RoundEnd end;
    int64_t reconnectionsAfter;
};

class CutRoundE2E : public HistoryE2E, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutRoundE2E, ARoundCutShortIsKeptWithWhatItDidAndHowItEnded)
{
    const CutCase& c = GetParam();
    Player& p = AddPlayer(kUin, 2);
    world->Faults().Set(kUin, c.faults);
    StartEngines();
    if (c.cut) {
        ASSERT_TRUE(WaitFor([&] { return p.panel.Count(c.seen) >= 1; }));
        c.cut(p);
    } else {
        ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 1; })) << ::testing::PrintToString(p.panel.Lines());
        p.runner->StopScan();
    }

    const std::vector<RoundRecord> rounds = Recorded();
    ASSERT_GE(rounds.size(), 1u);
    const RoundRecord& cut = rounds[0];
    EXPECT_EQ(cut.end, c.end);
    EXPECT_EQ(cut.reconnections, 0);
    EXPECT_LE(cut.startTime, cut.endTime);
    // It did its buying before it was cut.
    EXPECT_GT(cut.goodsBought, 0);
    EXPECT_EQ(cut.level, 30);
    EXPECT_EQ(p.runner->Totals().Rounds(c.end), 1u);
    if (!c.cut) {
        ASSERT_GE(rounds.size(), 2u);
        EXPECT_EQ(rounds[1].end, RoundEnd::Finished);
        EXPECT_EQ(rounds[1].reconnections, c.reconnectionsAfter);
        EXPECT_GE(rounds[1].endTime, cut.endTime);
    }
}

std::vector<CutCase> Cuts()
{
    using world::CommandOf;
    return {
        {"LostConnection", {.dropAfterPackets = 40, .oneConnection = true}, nullptr, "", RoundEnd::ConnectionLost, 1},
        {"WaitTimeout", {.silentOn = CommandOf("MceSetGood"), .oneConnection = true}, nullptr, "",
         RoundEnd::WaitTimeout, 0},
        {"Stop", {}, [](Player& p) { p.runner->StopScan(); }, "开始迎客！", RoundEnd::Stopped, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutRoundE2E, ::testing::ValuesIn(Cuts()),
                         [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

} // namespace

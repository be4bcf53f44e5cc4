/*
 * Plays visits, helps, daily gifts and idle rewards through a logged-in client, checking both the
 * answers and the stored account. Visit and Help each send one request and wait for its answer.
 * Order matters: a help is accepted only for the store visited last, so tests visit before they
 * help. Days pass by moving the fixture's clock, not by waiting.
 */
#include "WorldFixture.h"

using namespace world;

namespace {

MceVist VisitOf(const std::string& uid)
{
    MceVist m;
    m.set_uid(uid);
    return m;
}

MceHelpFriendFake HelpOf(const std::string& uid)
{
    MceHelpFriendFake m;
    m.set_uid(uid);
    // Type 2 is the one the game accepts here; HelpsOnlyInTheStoreJustVisited sends 1 and is
    // refused.
    m.set_helptype(2);
    return m;
}

} // namespace

class SocialTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        client = Login(kA);
    }

    MseVisit Visit(const std::string& uid)
    {
        client->Send(VisitOf(uid));
        // A missing answer becomes an empty message, which reads as no map info and no helps left.
        return client->Expect<MseVisit>().value_or(MseVisit());
    }

    MseHelpFriendFake Help(const std::string& uid)
    {
        client->Send(HelpOf(uid));
        return client->Expect<MseHelpFriendFake>().value_or(MseHelpFriendFake());
    }

    std::unique_ptr<WorldClient> client;
};

// The helps offered per visit run 3, 3, 3, 1, 0, 0: three rounds over two friends use up the ten
// exactly, with the fourth visit cut to the single help left.
TEST_F(SocialTest, HelpsPayUpToTenADay)
{
    const int goldBefore = Account(kA).gold;
    int helped = 0;
    int paid = 0;
    bool fullSeen = false;
    // Visit the other account and the neighbour in turn, helping as often as each visit allows.
    for (int round = 0; round < 3; ++round) {
        for (const char* uid : {"uid-b", "uid-n"}) {
            const MseVisit visit = Visit(uid);
            EXPECT_EQ(visit.visiteduid(), uid);
            EXPECT_EQ(visit.mapinfo().remainhelptimes(), std::min(3, 10 - helped));
            for (int i = 0; i < visit.mapinfo().remainhelptimes(); ++i) {
                const MseHelpFriendFake help = Help(uid);
                ASSERT_TRUE(help.succ());
                ++helped;
                paid += help.gold();
                // The full notice comes with the tenth help itself, not just with the refusal
                // after it.
                EXPECT_EQ(help.showfulltips(), helped == 10);
                fullSeen = fullSeen || help.showfulltips();
            }
        }
    }
    EXPECT_EQ(helped, 10);
    EXPECT_TRUE(fullSeen);
    // The store visited last is uid-n, so only the daily limit can be the reason for this refusal.
    const MseHelpFriendFake eleventh = Help("uid-n");
    EXPECT_FALSE(eleventh.succ());
    EXPECT_TRUE(eleventh.showfulltips());
    // Each friend is visited three times, yet only two visits pay 10 gold, so 20 in all.
    const int visitGold = 2 * 10; // the first visit of each friend today pays
    EXPECT_EQ(Account(kA).gold, goldBefore + paid + visitGold);
    EXPECT_EQ(figures.Of(kA).goldEarned, paid + visitGold);

    // One day in milliseconds: 24 * 60 * 60 * 1000.
    clock.Advance(86'400'000);
    EXPECT_EQ(Visit("uid-b").mapinfo().remainhelptimes(), 3) << "a new day";
    EXPECT_TRUE(Help("uid-b").succ());
}

// Each refused help breaks one condition alone: no visit, another friend, then the wrong type for
// the right friend.
TEST_F(SocialTest, HelpsOnlyInTheStoreJustVisited)
{
    EXPECT_FALSE(Help("uid-b").succ()) << "no visit yet";
    Visit("uid-b");
    EXPECT_FALSE(Help("uid-n").succ()) << "another friend than the one visited";
    MceHelpFriendFake wrongType = HelpOf("uid-b");
    wrongType.set_helptype(1);
    client->Send(wrongType);
    EXPECT_FALSE(client->Expect<MseHelpFriendFake>()->succ());
    EXPECT_TRUE(Help("uid-b").succ());
    // The three refusals before it must not use up the daily allowance.
    EXPECT_EQ(Account(kA).helpsToday, 1);
}

TEST_F(SocialTest, VisitingShowsTheFriendsStore)
{
    const MseVisit visit = Visit("uid-n");
    EXPECT_EQ(visit.info().nickname(), "邻居");
    EXPECT_EQ(visit.info().level(), 30u);
    EXPECT_EQ(visit.mapinfo().items_size(), static_cast<int>(Account(kNeighbour).Shown().items.size()));
    // An unknown uid still gets an answer, only without map info.
    const MseVisit nobody = Visit("uid-x");
    EXPECT_FALSE(nobody.has_mapinfo());
    EXPECT_FALSE(Visit("uid-a").has_mapinfo()) << "one's own store is no visit";
}

// A second request on the same day is still answered, but with another popup type.
TEST_F(SocialTest, TheDailyGiftComesOnceADay)
{
    McePopUp gift;
    gift.set_poptpye(4);
    const int goldBefore = Account(kA).gold;
    client->Send(gift);
    const auto first = client->Expect<MsePopUp>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->poptpye(), 4);
    EXPECT_GT(first->gold(), 0);
    ASSERT_EQ(first->itemid_size(), 1);
    EXPECT_EQ(Account(kA).gold, goldBefore + first->gold());
    client->Send(gift);
    EXPECT_NE(client->Expect<MsePopUp>()->poptpye(), 4);

    // The same request is sent before and after the day changes, so only the clock can turn the
    // flag.
    client->Send(MceInit());
    EXPECT_FALSE(client->Expect<MsePlayerInfo>()->firstlogintoday());
    clock.Advance(86'400'000);
    client->Send(MceInit());
    EXPECT_TRUE(client->Expect<MsePlayerInfo>()->firstlogintoday());
}

TEST_F(SocialTest, AnIdleTycoonPaysItsExtraRewardWhenDue)
{
    const std::string boss = Account(kA).idleBosses.front().id;
    MceIdleBossReward ask;
    ask.set_id(boss);
    client->Send(ask);
    const auto first = client->Expect<MseIdleBossReward>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->succ(), 1);
    EXPECT_EQ(first->award_size(), 1);
    // The clock has not moved since the first reward, so the same tycoon must refuse.
    client->Send(ask);
    EXPECT_EQ(client->Expect<MseIdleBossReward>()->succ(), 0) << "not due again yet";
    ask.set_id("boss-none");
    client->Send(ask);
    EXPECT_EQ(client->Expect<MseIdleBossReward>()->succ(), 0);
}

TEST_F(SocialTest, AVisitFindsItsHostByTheUidOfItsLatestSession)
{
    // A new session replaces the uid under which kB can be visited, while the account stays the
    // same.
    ASSERT_TRUE(game->RegisterSession(kB, "uid-b2", "secret-b2"));
    EXPECT_TRUE(Visit("uid-b2").has_mapinfo());
    EXPECT_FALSE(Visit("uid-b").has_mapinfo()) << "the uid of its session before";
    EXPECT_TRUE(Visit("uid-n").has_mapinfo()) << "a player without a session";
    EXPECT_FALSE(Visit("uid-x").has_mapinfo());
    EXPECT_FALSE(Visit("").has_mapinfo());
}

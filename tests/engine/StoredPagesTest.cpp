// An account's page data kept apart from widgets: what a page shows when
// it is finally looked at, and how seldom the window is woken meanwhile.

#include "logic/StoredPages.h"

#include "../support/RecordingPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MseMapInfo Scene(int index, int perfect)
{
    MseMapInfo scene;
    scene.set_mapindex(index);
    scene.set_perfactlvl(perfect);
    return scene;
}

MsePlayerInfo Player(int stores, int comfort)
{
    MsePlayerInfo player;
    player.set_mapcnt(stores);
    player.set_comfortlvl(comfort);
    return player;
}

} // namespace

TEST(StoredPages, TellsTheWatcherOnceUntilRearmed)
{
    StoredPages pages(10);
    int told = 0;
    pages.SetWatcher([&told] { ++told; });
    pages.ShowBag(MseBagInfo());
    pages.ShowScene(Scene(0, 1));
    pages.ShowFriends({});
    EXPECT_EQ(told, 1);
    pages.Rearm();
    pages.ShowBag(MseBagInfo());
    EXPECT_EQ(told, 2);
}

TEST(StoredPages, ShowsAPageOnlyWhenItChangedSinceItWasShown)
{
    StoredPages pages(10);
    RecordingPages shown;
    EXPECT_FALSE(pages.ShowChanged(StoredPages::Page::Bag, shown));
    MseBagInfo bag;
    bag.add_goods()->set_count(3);
    pages.ShowBag(bag);
    pages.ShowQueue(MseShelfLevelUpList());
    EXPECT_TRUE(pages.ShowChanged(StoredPages::Page::Bag, shown));
    EXPECT_EQ(shown.calls, std::vector<std::string>{"ShowBag"});
    EXPECT_EQ(shown.bag.goods(0).count(), 3);
    // Shown once; the queue that nobody looked at is still waiting.
    EXPECT_FALSE(pages.ShowChanged(StoredPages::Page::Bag, shown));
    EXPECT_TRUE(pages.Changed(StoredPages::Page::Queue));
}

TEST(StoredPages, TheStorePageEndsOnTheNewestStateWithEveryStoreKept)
{
    StoredPages pages(10);
    pages.ShowScene(Scene(1, 4));
    pages.ShowPlayer(Player(3, 7), 0);
    pages.ShowScene(Scene(0, 2));
    pages.ShowScene(Scene(1, 5)); // replaces store 1's first scene
    pages.ShowPlayer(Player(3, 9), -1); // -1: the last store owned, 2
    pages.ShowCurrentStore(1);
    MseAddGuests customers;
    customers.set_totalguestcnt(6);
    pages.ShowCustomers(customers, 2);
    pages.ShowCustomers(customers, 9); // no such store: dropped

    RecordingPages shown;
    ASSERT_TRUE(pages.ShowChanged(StoredPages::Page::User, shown));
    // Store 0's player, store 0's scene, store 2's customers, then the newest
    // player and scene (store 1's second) and the store the player is in.
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"ShowPlayer", "ShowScene", "ShowCustomers", "ShowPlayer",
                                                     "ShowScene", "ShowCurrentStore"}));
    EXPECT_EQ(shown.player.comfortlvl(), 9);
    EXPECT_EQ(shown.scene.mapindex(), 1);
    EXPECT_EQ(shown.scene.perfactlvl(), 5);
    EXPECT_EQ(shown.storeIndex, 1);
}

TEST(StoredPages, KeepsOnlyTheEventsThatCanBeShown)
{
    StoredPages pages(2);
    pages.ShowEvents(std::vector<TimedEvent>(5));
    RecordingPages shown;
    ASSERT_TRUE(pages.ShowChanged(StoredPages::Page::Events, shown));
    EXPECT_EQ(shown.events.size(), 2U);
}

/*
 * Covers two parts of an account's state: the queue of timed events and the scenes shared between
 * two threads. TimedEvents takes the time from the clock it is given and reports each insertion to
 * the account pages, so the tests control the one and record the other. SceneStore is tested with
 * a writer and a reader running at once, where a reader must see whole scenes.
 */
#include "base/Clock.h"
#include "model/GameState.h"
#include "session/AccountPages.h"
#include "session/TimedEvents.h"

#include <MsePacket.pb.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Notes the queue length passed with each call, which shows both how often a redraw was asked for
// and what it saw.
class EventPages : public NoAccountPages {
public:
    void ShowEvents(const std::vector<TimedEvent>& events) override { shown.push_back(events.size()); }
    std::vector<size_t> shown;
};

struct Added {
    int type;
    const char* text;
    int delay;
    int key;
};

// Due times are written relative to start, so the expected text does not depend on the clock. An
// event of type 3 with no text and key 1, due in 30 seconds, becomes "3/1@30 ".
std::string Describe(const std::vector<TimedEvent>& events, int64_t start)
{
    std::string text;
    for (const TimedEvent& e : events)
        text += std::to_string(e.type) + e.text + "/" + std::to_string(e.key) + "@" +
                std::to_string(e.due_time - start) + " ";
    return text;
}

TEST(TimedEvents, QueueKeepsDueOrderAndReplacesWhatANewEventStandsFor)
{
    // The type decides what a new event replaces: type 3 goes by key, type 2 by text, type 4
    // replaces any of its type and type 1 nothing. The new event wins whether it is due earlier or
    // later: a refresh at 60 removes the one at 20.
    const struct {
        const char* title;
        std::vector<Added> added;
        const char* queue; // type, text, "/" key, "@" delay
    } cases[] = {
        {"ascending due times, ties in insertion order",
         {{3, "", 30, 1}, {4, "", 10, 0}, {1, "x", 30, 0}, {2, "a", 5, 0}, {1, "y", 10, 0}},
         "2a/0@5 4/0@10 1y/0@10 3/1@30 1x/0@30 "},
        {"customers of the same store replace each other",
         {{3, "", 30, 1}, {3, "", 40, 2}, {3, "", 50, 1}}, "3/2@40 3/1@50 "},
        {"a worker's rest replaces the one of the same shelf",
         {{2, "s1", 30, 0}, {2, "s2", 20, 0}, {2, "s1", 10, 0}}, "2s1/0@10 2s2/0@20 "},
        {"a tycoon refresh replaces every pending one",
         {{4, "", 30, 0}, {4, "", 20, 5}, {3, "", 25, 0}, {4, "", 60, 0}}, "3/0@25 4/0@60 "},
        {"ends of group buying never replace",
         {{1, "p", 15, 0}, {1, "p", 15, 0}}, "1p/0@15 1p/0@15 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EventPages pages;
        // This clock stands still, so Add and Describe count from the same second.
        const ManualClock clock;
        TimedEvents events(clock, pages);
        for (const Added& event : c.added)
            events.Add(event.type, event.text, event.delay, event.key);
        EXPECT_EQ(Describe(events.Pending(), clock.NowSeconds()), c.queue);
        // A replacement counts as one redraw, not as a removal and an insertion.
        ASSERT_EQ(pages.shown.size(), c.added.size()) << "one redraw per insertion";
        EXPECT_EQ(pages.shown.back(), events.Pending().size());
    }
}

TEST(TimedEvents, DueTimeCountsFromNow)
{
    NoAccountPages pages;
    ManualClock clock;
    TimedEvents events(clock, pages);
    // Moved on after the queue was built: a start time remembered by the constructor would give
    // too early a due time.
    clock.Advance(7'000);
    events.Add(TimedEvent::kCustomersArrive, "", 30, 4);
    ASSERT_EQ(events.Pending().size(), 1u);
    EXPECT_EQ(events.Pending()[0].due_time, static_cast<int32_t>(clock.NowSeconds() + 30));
}

// The engine thread stores stores while the store page reads them.
TEST(SceneStore, EngineWritesWhileThePageReads)
{
    SceneStore scenes;
    std::atomic<bool> done{false};
    std::thread page([&scenes, &done] {
        while (!done.load()) {
            // The writer sets mapid to the number of items before storing, so a scene caught half
            // written would show two different numbers here.
            for (int index = 0; index < 6; ++index) {
                if (std::optional<MseMapInfo> scene = scenes.Find(index)) {
                    EXPECT_EQ(scene->mapindex(), index);
                    EXPECT_EQ(scene->items_size(), scene->mapid());
                }
            }
        }
    });
    // One message grows by an item per round and is stored under six indexes in turn. Round 299 is
    // the last and falls on index 5, which therefore holds all 300 items.
    MseMapInfo scene;
    for (int round = 0; round < 300; ++round) {
        scene.set_mapindex(round % 6);
        scene.add_items()->set_id("s" + std::to_string(round));
        scene.set_mapid(scene.items_size());
        scenes.Store(scene.mapindex(), scene);
    }
    // Has to come before the join, as the page thread loops until it sees the flag.
    done = true;
    page.join();
    EXPECT_EQ(scenes.Size(), 6u);
    EXPECT_EQ(scenes.Find(5)->items_size(), 300);
}

} // namespace

// Each answer that changes the account's game is reported as one event
// carrying the numbers of its log line; answers that change nothing report
// none.

#include "tests/handlers/HandlerHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each item brings its own leading space, so the caller appends the result straight to a word and
// an empty list adds nothing: a welcome without awards ends in "awards" with no blank after it. A
// count of zero is still written, as in " 30002x0".
std::string Items(const std::vector<ItemCount>& items)
{
    std::string text;
    for (const ItemCount& item : items)
        text += " " + std::to_string(item.id) + "x" + std::to_string(item.count);
    return text;
}

std::string N(int32_t value)
{
    return std::to_string(value);
}

// One line per event, its numbers in declaration order.
std::string Describe(const SessionEvent& event)
{
    // The visitor has no catch-all overload, and std::visit must be able to call it for each
    // alternative of the event, so an event type that no overload accepts stops the build instead
    // of going undescribed.
    struct {
        std::string operator()(const GoodsBought& e) { return "bought" + Items(e.goods) + " cost " + N(e.cost); }
        std::string operator()(const ShelfRestocked& e)
        {
            return "restocked " + N(e.goods_id) + "x" + N(e.count) + " level " + N(e.shelf_level);
        }
        std::string operator()(const WelcomeEnded& e)
        {
            // The conditional is wrapped in std::string because two C strings cannot be joined
            // with +. Satisfied guests stand before all guests, and each gain is followed by its
            // "other" part, so 5 of 7 guests with 300 and 50 gold read "5/7 gold 300+50".
            return std::string(e.tycoon ? "tycoon " : "") + "welcome store " + N(e.store) + " " + N(e.satisfied) + "/" +
                   N(e.guests) + (e.Perfect() ? " perfect" : "") + " gold " + N(e.gold) + "+" + N(e.gold_other) +
                   " exp " + N(e.exp) + "+" + N(e.exp_other) + " praise " + N(e.praise) + "+" + N(e.praise_other) +
                   " awards" + Items(e.awards);
        }
        std::string operator()(const ShelfUpgraded& e)
        {
            return "upgraded to " + N(e.level_up_to) + " level " + N(e.level) + " cost " + N(e.cost);
        }
        std::string operator()(const FriendVisited& e) { return "visited gold " + N(e.gold) + " exp " + N(e.exp); }
        std::string operator()(const FriendHelped& e) { return "helped gold " + N(e.gold) + " guests " + N(e.guests); }
        std::string operator()(const GiftTaken& e) { return "gift gold " + N(e.gold) + Items(e.items); }
        std::string operator()(const RewardTaken& e) { return "reward" + Items(e.awards); }
        std::string operator()(const PlayerSeen& e)
        {
            return "player level " + N(e.level) + " gold " + N(e.gold) + " exp " + N(e.exp);
        }
        std::string operator()(const RoundEnded& e) { return "round ended, next in " + N(e.rescan_minutes); }
        std::string operator()(const WaitTimedOut&) { return "wait timed out"; }
    } describe;
    return std::visit(describe, event);
}

// Builds one shelf action for a case to queue in the session before the answer to it is
// dispatched.
SetGood Restock(const char* shelf, int32_t type, int32_t num)
{
    SetGood action;
    action.set_shelfid(shelf);
    action.set_typeid_(type);
    action.set_num(num);
    return action;
}

void InStore2(HandlerHarness& h)
{
    // A fatal assertion in a helper leaves only the helper. If the scene does not parse,
    // scene_index keeps its old value and the calling case still goes on to its dispatch, with the
    // failure already recorded.
    ASSERT_TRUE(h.session.state.scene.ParseFromString(HandlerHarness::Fixture("MseMapInfo.store2")));
    h.session.scene_index = 2;
}

TEST(SessionEvents, AnswersThatChangeTheGameReportWhatTheyChanged)
{
    const struct {
        const char* message;
        const char* fixture;
        // Where the round stands when the answer comes. The tycoon answer is reported at step 20
        // with a guest count set, and gives no event at step 19 without one.
        int step;
        std::function<void(HandlerHarness&)> setup;
        // The whole list expected, in order; an empty one means that the answer must report
        // nothing.
        std::vector<std::string> events;
    } cases[] = {
        {"MseBuyGood", "MseBuyGood.ok", 8, nullptr, {"bought 30001x100 30002x50 cost 500"}},
        {"MseBuyGood", "MseBuyGood.failed", 8, nullptr, {}},
        {"MseSetGood", "MseSetGood.ok", 11,
         [](HandlerHarness& h) {
             // The event's 30001x20 is the action queued here. The next row sends the same answer
             // with no scene and no queue, and expects no event.
             InStore2(h);
             h.session.restock_queue = {Restock("s1", 30001, 20)};
             h.session.pending_restocks = 1;
         },
         {"restocked 30001x20 level 3"}},
        {"MseSetGood", "MseSetGood.ok", 11, nullptr, {}},
        {"MseEndGroupBuying", "MseEndGroupBuying.unhappy", 20,
         [](HandlerHarness& h) {
             // The guest count set here is the 7 of "5/7", and the scene index is the store named
             // in the event. The tycoon row leaves the index alone and expects store -1.
             h.session.group_guest_count = 7;
             h.session.scene_index = 1;
         },
         {"welcome store 1 5/7 gold 300+50 exp 20+7 praise 3+1 awards"}},
        {"MseEndGroupBuying", "MseEndGroupBuying.tycoon", 20, [](HandlerHarness& h) { h.session.group_guest_count = 7; },
         {"tycoon welcome store -1 7/7 perfect gold 2000+0 exp 100+0 praise 10+0 awards 21000002x2 21000000x500 "
          "12345x1"}},
        {"MseEndGroupBuying", "MseEndGroupBuying.tycoon", 19, nullptr, {}},
        {"MseShelfLevelUp", "MseShelfLevelUp.ok", 7, InStore2, {"upgraded to 10206 level 6 cost 50000"}},
        {"MseShelfLevelUp", "MseShelfLevelUp.failed", 7, InStore2, {}},
        {"MseVisit", "MseVisit", 23, nullptr, {"visited gold 10 exp 0"}},
        {"MseVisit", "MseVisit.greedy", 23, nullptr, {}},
        {"MseHelpFriendFake", "MseHelpFriendFake.full", 23, nullptr, {"helped gold 150 guests 2"}},
        {"MseHelpFriendFake", "MseHelpFriendFake.failed", 23, nullptr, {}},
        {"MsePopUp", "MsePopUp.gift", 3, nullptr, {"gift gold 1000 30001x5 30002x0"}},
        {"MsePopUp", "MsePopUp.other", 3, nullptr, {}},
        {"MseIdleBossReward", "MseIdleBossReward", 7, nullptr, {"reward 21000011x3 21000002x1"}},
        {"MsePlayerInfo", "MsePlayerInfo", 2, nullptr, {"player level 12 gold 5000 exp 340"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A new harness for each row, so that neither session state nor collected events reach the
        // next one.
        HandlerHarness h;
        h.session.ResumeRoundAt(c.step);
        // A row with nullptr has an empty function, which must not be called. The setup has to run
        // before the dispatch, since the handler works from the session it prepares.
        if (c.setup)
            c.setup(h);
        // Zero is expected for the refused answers too: a failed purchase is handled normally and
        // differs only in its missing event. A failure here ends the whole test, so later rows do
        // not run.
        ASSERT_EQ(h.Dispatch(c.message, HandlerHarness::Fixture(c.fixture)), 0);
        std::vector<std::string> events;
        for (const SessionEvent& event : h.panel.Events())
            events.push_back(Describe(event));
        // Comparing the full lists catches a missing, repeated or misplaced event as well as a
        // wrong number.
        EXPECT_EQ(events, c.events);
    }
}

} // namespace

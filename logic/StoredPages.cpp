/*
 * Keeps a copy of the newest data for each page under lock_, with one changed flag per page. The
 * Show methods store and then call Mark, which sets the flag and calls the watcher if it is armed.
 * ShowChanged goes the other way: it clears the flag, copies the state, unlocks and feeds the copy
 * to another IAccountPages.
 */
#include "logic/StoredPages.h"

#include <algorithm>

namespace {

// The order of the Page enumerators is thus the order of changed_pages_, and the list in ChangeAll
// must follow it.
size_t PageIndex(StoredPages::Page page)
{
    return static_cast<size_t>(page);
}

// Checked before an index is cast to size_t, where -1 would turn into a huge number.
bool IsStore(int index)
{
    return index >= 0 && index < StoredPages::kStores;
}

} // namespace

void StoredPages::Mark(Page page)
{
    // Under lock_; the watcher only posts, so it may run here.
    changed_pages_[PageIndex(page)] = true;
    // Disarmed before the call, so three updates in a row give one call. With no watcher set, it
    // stays armed.
    if (armed_ && changed_) {
        armed_ = false;
        changed_();
    }
}

// Reports nothing by itself: a change marked while disarmed shows only in its page flag, which
// Changed and ShowChanged read.
void StoredPages::Rearm()
{
    std::lock_guard guard(lock_);
    armed_ = true;
}

bool StoredPages::Changed(Page page) const
{
    std::lock_guard guard(lock_);
    return changed_pages_[PageIndex(page)];
}

void StoredPages::ChangeAll()
{
    std::lock_guard guard(lock_);
    // The last four pages are flagged only when they hold a value, because ShowChanged
    // dereferences them untested. User and Boss may be empty, as their parts are tested one by one
    // when shown.
    changed_pages_ = {true, true, bag_.has_value(), friends_.has_value(), events_.has_value(), queue_.has_value()};
}

void StoredPages::Replay(const UserState& user, IAccountPages& to)
{
    // Each store's own columns first, then what came last, so that the
    // labels and the shelves end on the newest state.
    for (int n = 0; n < kStores; ++n) {
        const auto i = static_cast<size_t>(n);
        // The store of the last player is left out here because that same player is shown after
        // the loop. If the last index was 2, store 2 comes after the others; if it lies outside
        // the six, no store is skipped.
        if (user.players[i] && n != user.playerIndex)
            to.ShowPlayer(*user.players[i], n);
        if (user.scenes[i] && (!user.lastScene || user.lastScene->mapindex() != n))
            to.ShowScene(*user.scenes[i]);
        if (user.customers[i])
            to.ShowCustomers(*user.customers[i], n);
    }
    if (user.player)
        to.ShowPlayer(*user.player, user.playerIndex);
    if (user.lastScene)
        to.ShowScene(*user.lastScene);
    if (user.currentStore)
        to.ShowCurrentStore(*user.currentStore);
}

bool StoredPages::ShowChanged(Page page, IAccountPages& to)
{
    std::unique_lock guard(lock_);
    if (!changed_pages_[PageIndex(page)])
        return false;
    // Cleared under the same lock as the copy is made, so an update that arrives after the unlock
    // sets it again and is shown by the next call.
    changed_pages_[PageIndex(page)] = false;
    // A copy, so that the widgets are filled without holding up the engine.
    switch (page) {
    case Page::User: {
        const UserState user = user_;
        guard.unlock();
        Replay(user, to);
        break;
    }
    case Page::Boss: {
        const BossState boss = boss_;
        guard.unlock();
        if (boss.tycoons)
            to.ShowTycoons(*boss.tycoons);
        if (boss.points)
            to.ShowFriendPoints(*boss.points);
        break;
    }
    case Page::Bag: {
        const MseBagInfo bag = *bag_;
        guard.unlock();
        to.ShowBag(bag);
        break;
    }
    case Page::Friends: {
        const std::vector<FriendEntry> friends = *friends_;
        guard.unlock();
        to.ShowFriends(friends);
        break;
    }
    case Page::Events: {
        const std::vector<TimedEvent> events = *events_;
        guard.unlock();
        to.ShowEvents(events);
        break;
    }
    case Page::Queue: {
        const MseShelfLevelUpList queue = *queue_;
        guard.unlock();
        to.ShowQueue(queue);
        break;
    }
    }
    return true;
}

void StoredPages::ShowPlayer(const MsePlayerInfo& player, int storeIndex)
{
    // -1 names the last store owned, as the page reads it.
    const int index = storeIndex == -1 ? player.mapcnt() - 1 : storeIndex;
    std::lock_guard guard(lock_);
    // With four stores, -1 has become 3. With none it stays -1, which fits no slot, and the player
    // is kept just as the last one seen.
    if (IsStore(index))
        user_.players[static_cast<size_t>(index)] = player;
    user_.player = player;
    user_.playerIndex = index;
    Mark(Page::User);
}

void StoredPages::ShowScene(const MseMapInfo& scene)
{
    std::lock_guard guard(lock_);
    // A scene outside the six stores is still kept as the last scene, and Replay shows it from
    // there.
    if (IsStore(scene.mapindex()))
        user_.scenes[static_cast<size_t>(scene.mapindex())] = scene;
    user_.lastScene = scene;
    Mark(Page::User);
}

void StoredPages::ShowCurrentStore(int storeIndex)
{
    std::lock_guard guard(lock_);
    user_.currentStore = storeIndex;
    Mark(Page::User);
}

void StoredPages::ShowCustomers(const MseAddGuests& customers, int storeIndex)
{
    // Customers have no last-seen slot, so for an unknown store they are dropped and the page is
    // not marked.
    if (!IsStore(storeIndex))
        return;
    std::lock_guard guard(lock_);
    user_.customers[static_cast<size_t>(storeIndex)] = customers;
    Mark(Page::User);
}

void StoredPages::ShowBag(const MseBagInfo& bag)
{
    std::lock_guard guard(lock_);
    bag_ = bag;
    Mark(Page::Bag);
}

void StoredPages::ShowFriends(const std::vector<FriendEntry>& friends)
{
    std::lock_guard guard(lock_);
    friends_ = friends;
    Mark(Page::Friends);
}

void StoredPages::ShowEvents(const std::vector<TimedEvent>& events)
{
    // Caps the copy: with a limit of 50, a list of 80 keeps its first 50 and a list of 20 is kept
    // whole.
    const auto shown = static_cast<std::ptrdiff_t>(std::min(events.size(), max_events_));
    std::lock_guard guard(lock_);
    events_.emplace(events.begin(), events.begin() + shown);
    Mark(Page::Events);
}

void StoredPages::ShowQueue(const MseShelfLevelUpList& queue)
{
    std::lock_guard guard(lock_);
    queue_ = queue;
    Mark(Page::Queue);
}

void StoredPages::ShowTycoons(const MseActivetyGuest& tycoons)
{
    std::lock_guard guard(lock_);
    // Shares the Boss page with the friend points; the other half keeps its state, and ShowChanged
    // shows whichever of the two are present.
    boss_.tycoons = tycoons;
    Mark(Page::Boss);
}

void StoredPages::ShowFriendPoints(const MseFriendPointInfo& info)
{
    std::lock_guard guard(lock_);
    boss_.points = info;
    Mark(Page::Boss);
}

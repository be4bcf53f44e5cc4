/*
 * Turns each page update into a closure that holds its own copy of the data, and posts it to the
 * page owner's UiCalls. The engine thread thus returns without touching a widget, and the page's
 * method runs later from the queue.
 */
#include "ui/AccountPagesBridge.h"

#include "ui/CBagDlg.h"
#include "ui/CBossDlg.h"
#include "ui/CEventDlg.h"
#include "ui/CShelfQueueDlg.h"
#include "ui/CUserListDlg.h"
#include "ui/CVendraUserDlg.h"
#include "ui/UiDispatcher.h"

#include "model/FriendList.h"
#include "model/TimedEvent.h"

#include <MsePacket.pb.h>

#include <algorithm>

void AccountPagesBridge::Post(std::function<void()> call)
{
    calls_.Post(std::move(call));
}

void AccountPagesBridge::ShowPlayer(const MsePlayerInfo& player, int storeIndex)
{
    // Captures the page pointer and copies, not this or the references, which may be gone by the
    // time the closure runs. The other updates follow the same pattern.
    Post([page = pages_.user, player, storeIndex] { page->ShowPlayer(player, storeIndex); });
}

void AccountPagesBridge::ShowScene(const MseMapInfo& scene)
{
    Post([page = pages_.user, scene] { page->ShowScene(scene); });
}

void AccountPagesBridge::ShowCurrentStore(int storeIndex)
{
    Post([page = pages_.user, storeIndex] { page->ShowCurrentStore(storeIndex); });
}

void AccountPagesBridge::ShowCustomers(const MseAddGuests& customers, int storeIndex)
{
    Post([page = pages_.user, customers, storeIndex] { page->ShowCustomers(customers, storeIndex); });
}

void AccountPagesBridge::ShowBag(const MseBagInfo& bag)
{
    Post([page = pages_.bag, bag] { page->ShowBag(bag); });
}

void AccountPagesBridge::ShowFriends(const std::vector<FriendEntry>& friends)
{
    Post([page = pages_.friends, friends] { page->ShowFriends(friends); });
}

void AccountPagesBridge::ShowEvents(const std::vector<TimedEvent>& events)
{
    // The page shows the first rows only; the rest need not cross over.
    const size_t shown = std::min(events.size(), static_cast<size_t>(CEventDlg::kMaxRows));
    // Cut to the smaller of the two sizes, the range cannot run past the end of a short list. An
    // empty list is still posted, so the page hears of it.
    Post([page = pages_.events, copy = std::vector<TimedEvent>(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(shown))] {
        page->ShowEvents(copy);
    });
}

void AccountPagesBridge::ShowQueue(const MseShelfLevelUpList& queue)
{
    Post([page = pages_.queue, queue] { page->ShowQueue(queue); });
}

void AccountPagesBridge::ShowTycoons(const MseActivetyGuest& tycoons)
{
    Post([page = pages_.boss, tycoons] { page->ShowTycoons(tycoons); });
}

void AccountPagesBridge::ShowFriendPoints(const MseFriendPointInfo& info)
{
    Post([page = pages_.boss, info] { page->ShowFriendPoints(info); });
}

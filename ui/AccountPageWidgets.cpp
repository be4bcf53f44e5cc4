/*
 * Hands each update straight to the tab page that shows it, within the caller's own call and
 * without copying the data. Player, scene, current store and customers share the user page.
 */
#include "ui/AccountPageWidgets.h"

#include "ui/CBagDlg.h"
#include "ui/CBossDlg.h"
#include "ui/CEventDlg.h"
#include "ui/CShelfQueueDlg.h"
#include "ui/CUserListDlg.h"
#include "ui/CVendraUserDlg.h"

#include "model/FriendList.h"
#include "model/TimedEvent.h"

#include <MsePacket.pb.h>

void AccountPageWidgets::ShowPlayer(const MsePlayerInfo& player, int storeIndex)
{
    // The page pointers start as null in AccountPageSet and are used unchecked here, so a page
    // must be set before its first update.
    pages_.user->ShowPlayer(player, storeIndex);
}

void AccountPageWidgets::ShowScene(const MseMapInfo& scene)
{
    pages_.user->ShowScene(scene);
}

void AccountPageWidgets::ShowCurrentStore(int storeIndex)
{
    pages_.user->ShowCurrentStore(storeIndex);
}

void AccountPageWidgets::ShowCustomers(const MseAddGuests& customers, int storeIndex)
{
    pages_.user->ShowCustomers(customers, storeIndex);
}

void AccountPageWidgets::ShowBag(const MseBagInfo& bag)
{
    pages_.bag->ShowBag(bag);
}

void AccountPageWidgets::ShowFriends(const std::vector<FriendEntry>& friends)
{
    pages_.friends->ShowFriends(friends);
}

void AccountPageWidgets::ShowEvents(const std::vector<TimedEvent>& events)
{
    pages_.events->ShowEvents(events);
}

void AccountPageWidgets::ShowQueue(const MseShelfLevelUpList& queue)
{
    pages_.queue->ShowQueue(queue);
}

void AccountPageWidgets::ShowTycoons(const MseActivetyGuest& tycoons)
{
    // Tycoons and friend points arrive in separate updates but land on the same page.
    pages_.boss->ShowTycoons(tycoons);
}

void AccountPageWidgets::ShowFriendPoints(const MseFriendPointInfo& info)
{
    pages_.boss->ShowFriendPoints(info);
}

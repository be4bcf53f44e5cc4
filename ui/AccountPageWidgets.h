#pragma once
// An account's built tab pages as the core's page interface, called on the
// UI thread with the state that StoredPages kept: the window shows a page
// from there only while it can be seen.

#include "session/AccountPages.h"

class CBagDlg;
class CBossDlg;
class CEventDlg;
class CShelfQueueDlg;
class CUserListDlg;
class CVendraUserDlg;

struct AccountPageSet {
    CVendraUserDlg* user = nullptr;
    CBossDlg* boss = nullptr;
    CBagDlg* bag = nullptr;
    CUserListDlg* friends = nullptr;
    CEventDlg* events = nullptr;
    CShelfQueueDlg* queue = nullptr;
};

class AccountPageWidgets final : public IAccountPages {
public:
    // UI thread only; the pages outlive this object.
    explicit AccountPageWidgets(const AccountPageSet& pages) : pages_(pages) {}

    void ShowPlayer(const MsePlayerInfo& player, int storeIndex) override;
    void ShowScene(const MseMapInfo& scene) override;
    void ShowCurrentStore(int storeIndex) override;
    void ShowCustomers(const MseAddGuests& customers, int storeIndex) override;
    void ShowBag(const MseBagInfo& bag) override;
    void ShowFriends(const std::vector<FriendEntry>& friends) override;
    void ShowEvents(const std::vector<TimedEvent>& events) override;
    void ShowQueue(const MseShelfLevelUpList& queue) override;
    void ShowTycoons(const MseActivetyGuest& tycoons) override;
    void ShowFriendPoints(const MseFriendPointInfo& info) override;

private:
    const AccountPageSet pages_;
};

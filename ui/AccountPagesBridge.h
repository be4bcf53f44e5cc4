#pragma once
// The engine thread's side of an account's pages: each update is copied
// and queued to the UI thread, where the page shows it. Nothing of the
// caller's arguments is kept.

#include "session/AccountPages.h"

#include <functional>
#include <memory>

class CBagDlg;
class CBossDlg;
class CEventDlg;
class CShelfQueueDlg;
class CUserListDlg;
class CVendraUserDlg;
class UiCalls;

struct AccountPageSet {
    CVendraUserDlg* user = nullptr;
    CBossDlg* boss = nullptr;
    CBagDlg* bag = nullptr;
    CUserListDlg* friends = nullptr;
    CEventDlg* events = nullptr;
    CShelfQueueDlg* queue = nullptr;
};

class AccountPagesBridge final : public IAccountPages {
public:
    // calls: the pages' owner's, which drops what arrives once they are gone.
    AccountPagesBridge(const UiCalls& calls, const AccountPageSet& pages) : calls_(calls), pages_(pages) {}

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
    void Post(std::function<void()> call);

    const UiCalls& calls_;
    const AccountPageSet pages_;
};

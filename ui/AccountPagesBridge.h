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
class UiDispatcher;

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
    // alive: false once the pages are gone; read on the UI thread only.
    AccountPagesBridge(UiDispatcher& dispatcher, const AccountPageSet& pages, std::shared_ptr<const bool> alive)
        : dispatcher_(dispatcher), pages_(pages), alive_(std::move(alive))
    {
    }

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

    UiDispatcher& dispatcher_;
    const AccountPageSet pages_;
    const std::shared_ptr<const bool> alive_;
};

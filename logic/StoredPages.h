#pragma once
// The latest state of every tab page of an account, kept apart from any
// widget: the engine thread stores each update here, and the window shows
// a page from it only when someone can see that page. A flood of updates
// for a page nobody looks at then costs a copy, never a table update, and
// the pages can be built long after the data arrived.
//
// The watcher hears once that something changed, and not again until the
// next Rearm(); so a thousand hidden panels wake the UI thread once each
// and then stay quiet until they are shown.

#include "session/AccountPages.h"

#include "model/FriendList.h"
#include "model/TimedEvent.h"

#include <MsePacket.pb.h>

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class StoredPages final : public IAccountPages {
public:
    enum class Page { User, Boss, Bag, Friends, Events, Queue };
    static constexpr int kPageCount = 6;
    static constexpr int kStores = 6;
    // Only the first rows of the event list are ever shown.
    explicit StoredPages(size_t maxEvents) : max_events_(maxEvents) {}

    // Set before the engine runs; called on the engine thread.
    void SetWatcher(std::function<void()> changed) { changed_ = std::move(changed); }
    // The next change is told to the watcher again.
    void Rearm();
    bool Changed(Page page) const;
    // Every page that holds something is shown again: its widgets are new.
    void ChangeAll();
    // Shows the page's stored state on `to` when it changed since it was
    // last shown, outside the lock; false when there was nothing new.
    bool ShowChanged(Page page, IAccountPages& to);

    // IAccountPages, from the engine thread: a copy is kept, nothing shown.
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
    // The store page: each store keeps what was last said of it, and the
    // shelves show the scene that came last, as they would live.
    struct UserState {
        std::array<std::optional<MsePlayerInfo>, kStores> players;
        std::optional<MsePlayerInfo> player; // also for an index outside the six
        int playerIndex = -1;
        std::array<std::optional<MseMapInfo>, kStores> scenes;
        std::optional<MseMapInfo> lastScene;
        std::optional<int> currentStore;
        std::array<std::optional<MseAddGuests>, kStores> customers;
    };
    struct BossState {
        std::optional<MseActivetyGuest> tycoons;
        std::optional<MseFriendPointInfo> points;
    };

    // Marks the page changed; tells the watcher when it was armed.
    void Mark(Page page);
    static void Replay(const UserState& user, IAccountPages& to);

    const size_t max_events_;
    std::function<void()> changed_;
    mutable std::mutex lock_;
    std::array<bool, kPageCount> changed_pages_{};
    bool armed_ = true;
    UserState user_;
    BossState boss_;
    std::optional<MseBagInfo> bag_;
    std::optional<std::vector<FriendEntry>> friends_;
    std::optional<std::vector<TimedEvent>> events_;
    std::optional<MseShelfLevelUpList> queue_;
};

#pragma once
// What the core asks of an account's tab pages. Called on the engine thread
// with the current messages; an implementation copies what it shows and
// keeps no reference to its arguments. Texts inside the messages are UTF-8.

#include <vector>

class MseActivetyGuest;
class MseAddGuests;
class MseBagInfo;
class MseFriendPointInfo;
class MseMapInfo;
class MsePlayerInfo;
class MseShelfLevelUpList;
struct FriendEntry;
struct TimedEvent;

class IAccountPages {
public:
    virtual ~IAccountPages() = default;

    // Own stores page. storeIndex -1 stands for the last store owned.
    virtual void ShowPlayer(const MsePlayerInfo& player, int storeIndex) = 0;
    virtual void ShowScene(const MseMapInfo& scene) = 0;
    virtual void ShowCurrentStore(int storeIndex) = 0;
    virtual void ShowCustomers(const MseAddGuests& customers, int storeIndex) = 0;
    // Bag, friends (in display order), timed events, shelf-upgrade workers.
    virtual void ShowBag(const MseBagInfo& bag) = 0;
    virtual void ShowFriends(const std::vector<FriendEntry>& friends) = 0;
    virtual void ShowEvents(const std::vector<TimedEvent>& events) = 0;
    virtual void ShowQueue(const MseShelfLevelUpList& queue) = 0;
    // Tycoon page: today's tycoons and the friendliness list.
    virtual void ShowTycoons(const MseActivetyGuest& tycoons) = 0;
    virtual void ShowFriendPoints(const MseFriendPointInfo& info) = 0;
};

// Pages that show nothing: the stand-in while an account has none.
class NoAccountPages : public IAccountPages {
public:
    void ShowPlayer(const MsePlayerInfo&, int) override {}
    void ShowScene(const MseMapInfo&) override {}
    void ShowCurrentStore(int) override {}
    void ShowCustomers(const MseAddGuests&, int) override {}
    void ShowBag(const MseBagInfo&) override {}
    void ShowFriends(const std::vector<FriendEntry>&) override {}
    void ShowEvents(const std::vector<TimedEvent>&) override {}
    void ShowQueue(const MseShelfLevelUpList&) override {}
    void ShowTycoons(const MseActivetyGuest&) override {}
    void ShowFriendPoints(const MseFriendPointInfo&) override {}
};

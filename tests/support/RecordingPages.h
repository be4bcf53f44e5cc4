/*
 * Implements the account pages as plain storage that a test can read back. Each Show method
 * appends its own name to calls and then overwrites the member for its kind of data. So calls
 * grows over the whole run, while the other members hold only the latest value. Nothing is cleared
 * in between, so a test that wants to see one step alone has to clear calls itself.
 */
#pragma once
// Pages that keep a copy of what each update received, and the order of the
// updates: the handler tests and the fuzzing of the rules.

#include "session/AccountPages.h"
#include "model/FriendList.h"
#include "model/TimedEvent.h"

#include <MsePacket.pb.h>

#include <string>
#include <vector>

class RecordingPages : public IAccountPages {
public:
    void ShowPlayer(const MsePlayerInfo& p, int index) override
    {
        calls.push_back("ShowPlayer");
        player = p;
        storeIndex = index;
    }
    void ShowScene(const MseMapInfo& s) override
    {
        calls.push_back("ShowScene");
        scene = s;
    }
    void ShowCurrentStore(int index) override
    {
        calls.push_back("ShowCurrentStore");
        storeIndex = index;
    }
    void ShowCustomers(const MseAddGuests& c, int index) override
    {
        calls.push_back("ShowCustomers");
        customers = c;
        storeIndex = index;
    }
    void ShowBag(const MseBagInfo& b) override
    {
        calls.push_back("ShowBag");
        bag = b;
    }
    void ShowFriends(const std::vector<FriendEntry>& f) override
    {
        calls.push_back("ShowFriends");
        friends = f;
    }
    void ShowEvents(const std::vector<TimedEvent>& e) override
    {
        calls.push_back("ShowEvents");
        events = e;
    }
    void ShowQueue(const MseShelfLevelUpList& q) override
    {
        calls.push_back("ShowQueue");
        queue = q;
    }
    void ShowTycoons(const MseActivetyGuest& t) override
    {
        calls.push_back("ShowTycoons");
        tycoons = t;
    }
    void ShowFriendPoints(const MseFriendPointInfo& info) override
    {
        calls.push_back("ShowFriendPoints");
        friendPoints = info;
    }

    // Names of the updates in call order, e.g. "ShowScene".
    std::vector<std::string> calls;
    // These stay empty until their first update. An empty message here may therefore also mean
    // that no update came, and calls tells the two apart.
    MsePlayerInfo player;
    MseMapInfo scene;
    MseAddGuests customers;
    MseBagInfo bag;
    MseShelfLevelUpList queue;
    MseActivetyGuest tycoons;
    MseFriendPointInfo friendPoints;
    std::vector<FriendEntry> friends;
    std::vector<TimedEvent> events;
    // Written by ShowPlayer, ShowCurrentStore and ShowCustomers alike, so it holds the index from
    // whichever came last, and -100 before the first of them.
    int storeIndex = -100;
};

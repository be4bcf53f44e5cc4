#pragma once
// What an account tells the user through the notifier: each event with the
// text that says what to do, the account named by its number and player
// name. The player name is learnt on its way to the account's pages, which
// this stands in front of.

#include "notify/NoticeSink.h"
#include "session/AccountPages.h"

#include <cstdint>
#include <mutex>
#include <string>

// The text of a notice of kind: what happened, detail (a reason, a version)
// where there is one, and what the user should do.
std::string NoticeText(NoticeKind kind, const std::string& detail = {});

// A notice of the program (uin 0) or of an account that has no runner yet
// (a login asking for a captcha). A null sink tells no one.
void TellNotice(INoticeSink* sink, NoticeKind kind, uint32_t uin, const std::string& detail = {},
                const std::string& player = {});

class AccountNotices final : public IAccountPages {
public:
    // sink null: nothing is told. pages outlives this.
    AccountNotices(INoticeSink* sink, uint32_t uin, IAccountPages& pages, int64_t reconnectAlarmMs);

    // Any thread.
    void Tell(NoticeKind kind, const std::string& detail = {});
    // The reconnections of a lost connection have failed for failingMs, or
    // 0: one got through. Told once per lost connection, past the alarm.
    void ReconnectFailing(int64_t failingMs);
    std::string Player() const;

    void ShowPlayer(const MsePlayerInfo& player, int storeIndex) override;
    void ShowScene(const MseMapInfo& scene) override { pages_.ShowScene(scene); }
    void ShowCurrentStore(int storeIndex) override { pages_.ShowCurrentStore(storeIndex); }
    void ShowCustomers(const MseAddGuests& customers, int storeIndex) override
    {
        pages_.ShowCustomers(customers, storeIndex);
    }
    void ShowBag(const MseBagInfo& bag) override { pages_.ShowBag(bag); }
    void ShowFriends(const std::vector<FriendEntry>& friends) override { pages_.ShowFriends(friends); }
    void ShowEvents(const std::vector<TimedEvent>& events) override { pages_.ShowEvents(events); }
    void ShowQueue(const MseShelfLevelUpList& queue) override { pages_.ShowQueue(queue); }
    void ShowTycoons(const MseActivetyGuest& tycoons) override { pages_.ShowTycoons(tycoons); }
    void ShowFriendPoints(const MseFriendPointInfo& info) override { pages_.ShowFriendPoints(info); }

private:
    INoticeSink* const sink_;
    const uint32_t uin_;
    IAccountPages& pages_;
    const int64_t reconnect_alarm_ms_;
    mutable std::mutex lock_;
    std::string player_;
    bool reconnect_told_ = false;
};

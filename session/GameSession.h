#pragma once
// The per-connection protocol object of an account: the request buffer,
// the sending of requests and the routing of server messages to their
// handlers. Made anew for every connection; used by the engine thread only.

#include "session/AccountPages.h"
#include "session/WelcomeStats.h"
#include "base/LogChannel.h"
#include "model/GameState.h"
#include "model/TimedEvent.h"
#include "session/RoundMachine.h"
#include "session/RoundStep.h"
#include "session/RequestCommand.h"
#include "session/SessionEvent.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace google::protobuf {
class MessageLite;
}

struct AccountSettings;
class ActionSet;
class CDataConfig;
class CSocketComm;
class GameClock;
class IAccountPanel;
class IClock;
class ItemOnMap;
class MceEndGroupBuyingEx;
class MseMapInfo;
class MsePlayerInfo;

// Everything a session works with, each of which outlives it.
struct SessionContext {
    const CDataConfig& data;
    // The engine's copy of the account's settings, refreshed between ticks.
    const AccountSettings& settings;
    const IClock& clock;
    const GameClock& game_clock;
    // Requests are framed and sent here, connected or not.
    CSocketComm& connection;
    // Takes the log lines, the statistics line and the pause that too many
    // imperfect welcomes ask for.
    IAccountPanel& panel;
    IAccountPages& pages;
    // Hears what each handled answer changed, beside its log line.
    ISessionEvents& events;
};

// A goods of the bag chosen for a shelf, and how many the bag holds of it.
struct BagChoice {
    int32_t typeId = 0;
    int32_t count = 0;
};

class GameSession {
public:
    static constexpr int kRequestBufferSize = 8096;

    explicit GameSession(const SessionContext& context);
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    LogChannel& Log() { return log_; }
    const AccountSettings& Settings() const { return context_.settings; }

    // Frames body under a request's command and sends it. -1 when the
    // command is no client command or the packet would not fit the request
    // buffer (nothing is sent then); else 0, whatever the send did.
    int SendCommand(int command, const uint8_t* body, int length);
    // Serialises a request and sends it under its type's command.
    template <typename Request>
    int SendRequest(const Request& request)
    {
        return SendMessage(kRequestCommand<Request>, request);
    }
    // The requests that go out without a body, and the heartbeat.
    int SendInit();
    int SendMapDetail();
    int SendHeartbeat();

    // Routes the body of one received packet. Returns the handler's result:
    // 0 handled or ignored, -1 the body could not be decoded.
    int DispatchCommand(int command, const uint8_t* body, int length);

    // The packet last framed in the request buffer.
    const uint8_t* RequestData() const { return request_.data(); }
    int RequestLength() const { return requestLength_; }

    // The round's step, which the round machine alone changes.
    int RoundStep() const { return round_.Current(); }
    // Picks the round up at a step, as a connection's handshake does with
    // the player's step; tests and fuzzers start a round midway with it.
    void ResumeRoundAt(int step) { round_.GoTo(step); }

    int reload_requested = 0;

    // The account's game and the round's bookkeeping. The engine thread
    // alone touches them, except state.scenes, which locks for the store page.
    GameState state;
    // Restock requests sent and not yet answered, and what each one asked.
    int pending_restocks = 0;
    std::deque<SetGood> restock_queue;
    int bad_welcomes = 0;
    int64_t last_switch_ms = 0;
    WelcomeStats welcome_stats;
    int group_guest_count = 0;
    int scene_index = -1;
    int gift_popup_pending = 1;
    int round_finished = 0;
    int64_t round_end_time = 0;
    int rebuild_visit_list = 1;
    int tycoon_mode = 0;
    int rescan_requested = 0;
    int32_t welcome_start_time = 0;
    // The uids of the friends to visit, in visiting order: whole copies of
    // the friends would double what a long friend list costs.
    std::vector<std::string> visit_list;
    size_t visit_cursor = 0;
    // Ascending due_steady_ms; equal times keep their insertion order.
    std::vector<TimedEvent> events;

    const CDataConfig& GameData() const { return context_.data; }
    IAccountPages& Pages() const { return context_.pages; }

    int64_t SteadySeconds() const;
    int64_t SteadyMs() const;
    // The player, the store, the bag, the prices and the unlocks received.
    bool ReceivedInitialInfo() const;
    // Queues an event due delay seconds from now. It replaces the pending
    // event of the same shelf (type 2), of the same store (type 3) or every
    // pending tycoon refresh (type 4).
    void AddTimedEvent(int type, const std::string& text, int delay, int key);
    void StoreCurrentScene();
    void RedrawStorePage();
    void RedrawEventPage();
    // Shelf upgrading: n is the most upgrades to request. -1 upgrading off or
    // too little gold, -2 off for this store, else n minus the upgrades requested.
    int UpgradeShelves(const MseMapInfo& scene, const MsePlayerInfo& player, int n);

    // The scan round: one step per engine tick, then the wait time-out and
    // at most one due timed event.
    int32_t GameNow() const;
    void Step();
    // The connection is made and the handshake sent: the player comes next.
    void WaitForPlayer();
    // Whether the round asked to reload the session, clearing the request.
    bool TakeReloadRequest();
    // The imperfect welcomes that pause the account are counted anew.
    void ForgetBadWelcomes() { bad_welcomes = 0; }
    void CheckWaitTimeout();
    void RunDueEvent();
    void RequestReload();

    // The automation rules. Each returns 0 when it sent a request whose
    // answer the round waits for, else non-zero.
    int StartGroupBuying();
    int WelcomeGuests(int32_t welcomeStart, int tycoonMode);
    int BuyGoods();
    int RestockShelves();
    std::optional<BagChoice> ChooseBagGoods(int32_t kind, int32_t wanted) const;
    bool TycoonStoreSelected() const;
    bool HasUnwelcomedTycoon() const;
    int WelcomeTycoon();
    int SwitchStore(int32_t index);

private:
    void Report(SessionEvent event) { context_.events.OnSessionEvent(event); }
    // The routes of the server messages reach the handlers below.
    struct ServerRoutes;

    // Server message handlers, each given its decoded message. Those that
    // keep the message whole take it to move it into the state; those of
    // the messages decoded in place, or read unread, take nothing.
    int OnMseActivetyGuest(MseActivetyGuest& message);
    int OnMseAddGuests(MseAddGuests& message);
    int OnMseAuthState();
    int OnMseBagInfo(const MseBagInfo& message);
    int OnMseBuyGood(const MseBuyGood& message);
    int OnMseEndGroupBuying(const MseEndGroupBuying& message);
    int OnMseFreshShelf(const MseFreshShelf& message);
    int OnMseFriendList(const MseFriendList& message);
    int OnMseHelpFriendFake(const MseHelpFriendFake& message);
    int OnMseMapDetail(const MseMapDetail& message);
    int OnMseMapInfo();
    int OnMsePathFind(MsePathFind& message);
    int OnMsePlayerInfo();
    int OnMsePopUp(const MsePopUp& message);
    int OnMsePriceList();
    int OnMseSelectMap();
    int OnMseSetGood(const MseSetGood& message);
    int OnMseShelfLevelUp(const MseShelfLevelUp& message);
    int OnMseShelfLevelUpList(const MseShelfLevelUpList& message);
    int OnMseStartGroupBuying(const MseStartGroupBuying& message);
    int OnMseUnLockInfo(const MseUnLockInfo& message);
    int OnMseVisit(const MseVisit& message);
    int OnMseFriendPointInfo(const MseFriendPointInfo& message);
    int OnMseIdleBossOnMapInfo(const MseIdleBossOnMapInfo& message);
    int OnMseIdleBossReward(const MseIdleBossReward& message);

    void StepInitialInfo();
    void StepTycoon();
    void StepGroupBuying();
    void StepAfterWelcome();
    void StepSwitchStore();
    void StepBuildVisitList();
    void StepVisitFriend();
    bool VisitsDone() const;
    void StepRoundEnd();
    void LogUnmetNeeds();
    int ScheduleEndOfGroupBuying(MceEndGroupBuyingEx& request, const std::vector<ActionSet>& purchases, int wait);
    std::array<std::optional<int32_t>, 7> ChooseGoodsToBuy() const;
    int UpgradeShelf(const ItemOnMap& shelf, size_t store, const MsePlayerInfo& player);

    int ForwardRequest(int command, const uint8_t* body, int length);
    int SendMessage(int command, const google::protobuf::MessageLite& request);
    void AppendWelcomeResult(const MseEndGroupBuying& result);

    std::array<uint8_t, kRequestBufferSize> request_{};
    int requestLength_ = 0;
    const SessionContext context_;
    RoundMachine round_;
    LogChannel log_;
};

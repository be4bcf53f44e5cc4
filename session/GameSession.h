#pragma once
// The per-connection protocol object of an account: it holds the parts of
// one connection's game (round machine, state, timed events, rules), frames
// and sends their requests and routes server messages to their handlers.
// Made anew for every connection; used by the engine thread only.

#include "base/LogChannel.h"
#include "model/GameState.h"
#include "session/AccountPages.h"
#include "session/Friends.h"
#include "session/RequestSink.h"
#include "session/Restock.h"
#include "session/RoundMachine.h"
#include "session/RoundStep.h"
#include "session/RuleContext.h"
#include "session/SessionEvent.h"
#include "session/TimedEvents.h"
#include "session/Tycoon.h"
#include "session/Upgrade.h"
#include "session/Welcome.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct AccountSettings;
class CDataConfig;
class CSocketComm;
class GameClock;
class IAccountPanel;
class IClock;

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

// The parts, each the one owner of what it keeps: the round machine the
// step and its watch, GameState what the server told, the timed events
// their queue, each rule the bookkeeping of its own work. Handlers update
// the state and report what changed; the round's steps call the rules.
class GameSession final : public IRequestSink {
public:
    static constexpr int kRequestBufferSize = 8096;

    explicit GameSession(const SessionContext& context);
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    LogChannel& Log() { return log_; }

    int SendCommand(int command, const uint8_t* body, int length) override;
    int SendMessage(int command, const google::protobuf::MessageLite& request) override;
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

    // The account's game as the server told it. The engine thread alone
    // touches it, except the stores seen, which lock for the store page.
    const GameState& State() const { return state_; }
    // The stores seen outlive the connection: the engine keeps them across
    // sessions.
    void ShareScenes(std::shared_ptr<SceneStore> scenes) { state_.scenes = std::move(scenes); }
    // The account's own uid, from the key fetch, which the store switch names.
    void SetOwnUid(std::string uid) { state_.own_uid = std::move(uid); }

    // The rules, which the round's steps run; tests run them alone.
    WelcomeRule& Welcoming() { return welcoming_; }
    const WelcomeRule& Welcoming() const { return welcoming_; }
    RestockRule& Restocking() { return restocking_; }
    const RestockRule& Restocking() const { return restocking_; }
    FriendsRule& Friends() { return friends_; }
    const FriendsRule& Friends() const { return friends_; }
    TimedEvents& Timed() { return timed_; }
    const TimedEvents& Timed() const { return timed_; }

    // The scan round: one step per engine tick, then the wait time-out and
    // at most one due timed event.
    void Step();
    // When the round only waits (for its next start, or for a welcome's
    // timed end), the steady ms from which a step may have work again: a
    // timed event, the wait time-out, the next round. 0 when every step may
    // have work. Packets that arrive meanwhile are the caller's to watch.
    int64_t IdleUntilMs() const;
    // The connection is made and the handshake sent: the player comes next.
    void WaitForPlayer();
    bool ReloadRequested() const { return reload_requested_; }
    // Whether the round asked to reload the session, clearing the request.
    bool TakeReloadRequest();
    void RequestReload() { reload_requested_ = true; }
    // Whether something that happened asks for the next round early.
    bool RescanRequested() const { return rescan_requested_; }
    // The imperfect welcomes that pause the account are counted anew.
    void ForgetBadWelcomes() { welcoming_.ForgetBadWelcomes(); }

private:
    const AccountSettings& Settings() const { return context_.settings; }
    int64_t SteadySeconds() const;
    int64_t SteadyMs() const;
    void StoreCurrentScene();
    void RedrawStorePage();
    void CheckWaitTimeout();
    void RunDueEvent();
    void Report(SessionEvent event) { context_.events.OnSessionEvent(event); }
    IAccountPages& Pages() const { return context_.pages; }
    const CDataConfig& GameData() const { return context_.data; }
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
    void StepVisitFriend();
    void StepRoundEnd();
    // The steady second from which an ended round's pause is over.
    int64_t NextRoundSecond() const;

    int ForwardRequest(int command, const uint8_t* body, int length);

    std::array<uint8_t, kRequestBufferSize> request_{};
    int requestLength_ = 0;
    const SessionContext context_;
    LogChannel log_;
    RoundMachine round_;
    GameState state_;
    TimedEvents timed_;
    const RuleContext rules_;
    WelcomeRule welcoming_;
    RestockRule restocking_;
    UpgradeRule upgrading_;
    TycoonRule tycoons_;
    FriendsRule friends_;
    // The round's own bookkeeping: the daily gift asked for once a
    // session, the round's end and what asks for the next one.
    bool gift_popup_pending_ = true;
    bool round_finished_ = false;
    int64_t round_end_time_ = 0;
    bool rescan_requested_ = false;
    bool reload_requested_ = false;
};

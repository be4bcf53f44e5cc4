#pragma once
// The per-connection protocol object of an account: the command table, the
// request buffer, the sending of requests and the routing of server
// messages to their handlers. Made anew for every connection; used by the
// engine thread only.

#include "config/LogChannel.h"
#include "net/CommandTable.h"

#include <array>
#include <cstdint>
#include <string>

namespace google::protobuf {
class MessageLite;
}

struct AccountSettings;
class CSocketComm;
class IClock;

class GameSession {
public:
    static constexpr int kRequestBufferSize = 8096;
    // The round step at which a store switch is awaited.
    static constexpr int kStepAwaitSelectMap = 23;

    GameSession() = default;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Dependencies the engine sets after construction; each may stay null
    // (no connection: requests are framed but go nowhere).
    void SetConnection(CSocketComm* connection) { connection_ = connection; }
    void SetSettings(AccountSettings* settings) { settings_ = settings; }
    void SetClock(IClock* clock) { clock_ = clock; }
    LogChannel& Log() { return log_; }
    AccountSettings* Settings() const { return settings_; }
    IClock* Clock() const { return clock_; }

    // Frames body under the command of the named message and sends it.
    // -1 when the name has no command or the packet would not fit the
    // request buffer (nothing is sent then); else 0, whatever the send did.
    int SendCommand(const std::string& name, const uint8_t* body, int length);
    // Serialises a request and sends it under its own message name.
    int SendRequest(const google::protobuf::MessageLite& request);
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

    // Server message handlers, one per routed message.
    int OnMseActivetyGuest(const uint8_t* body, int length);
    int OnMseAddAchievement(const uint8_t* body, int length);
    int OnMseAddGuests(const uint8_t* body, int length);
    int OnMseAuthState(const uint8_t* body, int length);
    int OnMseBagInfo(const uint8_t* body, int length);
    int OnMseBuyGood(const uint8_t* body, int length);
    int OnMseEndGroupBuying(const uint8_t* body, int length);
    int OnMseFreshShelf(const uint8_t* body, int length);
    int OnMseFriendBusInfo(const uint8_t* body, int length);
    int OnMseFriendList(const uint8_t* body, int length);
    int OnMseGiftPacketList(const uint8_t* body, int length);
    int OnMseGusetBoxInfo(const uint8_t* body, int length);
    int OnMseHelpFriendFake(const uint8_t* body, int length);
    int OnMseLimit(const uint8_t* body, int length);
    int OnMseMapDetail(const uint8_t* body, int length);
    int OnMseMapInfo(const uint8_t* body, int length);
    int OnMseOption(const uint8_t* body, int length);
    int OnMsePathFind(const uint8_t* body, int length);
    int OnMsePlayerInfo(const uint8_t* body, int length);
    int OnMsePopUp(const uint8_t* body, int length);
    int OnMsePriceList(const uint8_t* body, int length);
    int OnMseRecentlyConsumeActions(const uint8_t* body, int length);
    int OnMseSelectMap(const uint8_t* body, int length);
    int OnMseSetGood(const uint8_t* body, int length);
    int OnMseShelfLevelUp(const uint8_t* body, int length);
    int OnMseShelfLevelUpList(const uint8_t* body, int length);
    int OnMseSpecialGuest(const uint8_t* body, int length);
    int OnMseStartGroupBuying(const uint8_t* body, int length);
    int OnMseTodayPickCount(const uint8_t* body, int length);
    int OnMseUnLockInfo(const uint8_t* body, int length);
    int OnMseVisit(const uint8_t* body, int length);
    int OnMseWheelInfo(const uint8_t* body, int length);
    int OnMseFriendPointInfo(const uint8_t* body, int length);
    int OnMseIdleBossOnMapInfo(const uint8_t* body, int length);
    int OnMseIdleBossReward(const uint8_t* body, int length);

    int round_step = 0;
    int reload_requested = 0;

private:
    int ForwardRequest(int command, const uint8_t* body, int length);

    CommandTable commands_;
    std::array<uint8_t, kRequestBufferSize> request_{};
    int requestLength_ = 0;
    CSocketComm* connection_ = nullptr;
    AccountSettings* settings_ = nullptr;
    IClock* clock_ = nullptr;
    LogChannel log_;
};

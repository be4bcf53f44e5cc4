/*
 * Follows packets through a session in both directions. For sending, CommandTable turns a name
 * into a number and the session frames the body behind an 8-byte header in its request buffer. For
 * receiving, PacketCheck tests the header and passes the body to DispatchCommand, which may in
 * turn frame a request. The tests judge the outcome by the request buffer, which holds the latest
 * request, and by the log lines a RecordingPanel collects.
 */
#include "model/CDataConfig.h"
#include "session/GameSession.h"
#include "tests/support/LoneSession.h"
#include "net/CommandTable.h"
#include "session/PacketCheck.h"
#include "tests/support/RecordingPanel.h"

#include <MsePacket.pb.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns a copy, since the next request overwrites the buffer.
std::vector<uint8_t> LastRequest(const GameSession& session)
{
    return {session.RequestData(), session.RequestData() + session.RequestLength()};
}

// Length and command are written with the high byte first, then four zero bytes, then the body.
// The length is a separate argument so that a header can lie about it. The true value is the body
// size plus 6, as the length field does not count itself: 2 body bytes give 8 in a packet of 10.
std::vector<uint8_t> Packet(int length, int command, const std::vector<uint8_t>& body = {})
{
    std::vector<uint8_t> packet(8 + body.size());
    packet[0] = uint8_t(length >> 8);
    packet[1] = uint8_t(length);
    packet[2] = uint8_t(command >> 8);
    packet[3] = uint8_t(command);
    std::copy(body.begin(), body.end(), packet.begin() + 8);
    return packet;
}

} // namespace

TEST(CommandTable, BothRangesAreDenseAndInListOrder)
{
    const CommandTable table;
    // 146 commands from 512 to 657 and 104 from 1024 to 1127.
    EXPECT_EQ(table.Size(), 250);
    const struct {
        const char* name;
        int command;
    } cases[] = {
        {"MseActivetyGuest", 512}, {"MseAddMoney", 519},          {"MseSelectMap", 595},
        {"MseVisit", 619},         {"MseChallengeRecordAction", 657}, {"MceActivetyGuest", 1024},
        {"MceHeartbeat", 1051},    {"MceInit", 1056},             {"MceMapDetail", 1060},
        {"MceVist", 1095},         {"MceIdleBossReward", 1122},   {"MceChallengeSelectSponsor", 1127},
        {"MseTalentShowInfo", -1}, {"MceFreeGiftButton", -1},     {"", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.Find(c.name), c.command) << c.name;
        // Names that are not in the table give -1, which has no name to look up in return.
        if (c.command > 0) {
            EXPECT_STREQ(CommandTable::NameOf(c.command), c.name);
        }
    }
    // The numbers just outside both ends of the two ranges.
    for (int command : {511, 658, 1023, 1128})
        EXPECT_EQ(CommandTable::NameOf(command), nullptr) << command;
}

TEST(GameSessionSend, FixedRequestsHaveTheirExactBytes)
{
    LoneSession lone;
    GameSession& session = lone.session;
    ASSERT_EQ(session.SendInit(), 0);
    EXPECT_EQ(LastRequest(session), (std::vector<uint8_t>{0x00, 0x06, 0x04, 0x20, 0, 0, 0, 0}));
    ASSERT_EQ(session.SendHeartbeat(), 0);
    // The command 0x041B is 1051. The body 08 01 is field 1 with the value true, and its two bytes
    // raise the length from 6 to 8.
    EXPECT_EQ(LastRequest(session), (std::vector<uint8_t>{0x00, 0x08, 0x04, 0x1B, 0, 0, 0, 0, 0x08, 0x01}));
    ASSERT_EQ(session.SendMapDetail(), 0);
    EXPECT_EQ(LastRequest(session), Packet(6, 1060));
}

TEST(GameSessionSend, UnknownNameAndOversizedBodyAreRefusedAndNothingIsFramed)
{
    LoneSession lone;
    GameSession& session = lone.session;
    ASSERT_EQ(session.SendInit(), 0);
    const std::vector<uint8_t> before = LastRequest(session);

    EXPECT_EQ(session.SendCommand(CommandTable::Find("MseTalentShowInfo"), nullptr, 0), -1);
    // One byte more than fits beside the 8-byte header.
    std::vector<uint8_t> body(GameSession::kRequestBufferSize - 8 + 1, 0x5a);
    EXPECT_EQ(session.SendCommand(CommandTable::Find("MceBuyGood"), body.data(), int(body.size())), -1);
    // The refusal has to come before the first header byte is written, or the earlier request
    // would be damaged.
    EXPECT_EQ(LastRequest(session), before);

    // The largest body that fits fills the buffer exactly.
    body.pop_back();
    ASSERT_EQ(session.SendCommand(CommandTable::Find("MceBuyGood"), body.data(), int(body.size())), 0);
    EXPECT_EQ(session.RequestLength(), GameSession::kRequestBufferSize);
    // The length field holds the whole packet less its own two bytes: 8096 - 2 = 8094, or 0x1F9E.
    EXPECT_EQ(LastRequest(session)[0], (8094 >> 8));
    EXPECT_EQ(LastRequest(session)[1], (8094 & 0xff));
}

TEST(GameSessionDispatch, ClientCommandsOfSentRequestsSendThemOthersDoNothing)
{
    LoneSession lone;
    GameSession& session = lone.session;
    const std::vector<uint8_t> body = {0x08, 0x01};

    // MceInit ignores the body it is dispatched with.
    EXPECT_EQ(session.DispatchCommand(1056, body.data(), 2), 0);
    EXPECT_EQ(LastRequest(session), Packet(6, 1056));
    EXPECT_EQ(session.DispatchCommand(1051, body.data(), 2), 0);
    // Unlike MceInit, the heartbeat is sent with the body it was dispatched with.
    EXPECT_EQ(LastRequest(session), Packet(8, 1051, body));

    // Not sent by the system (MceAddEmployee), unrouted server message
    // (MseAddMoney) and numbers outside both ranges: nothing happens.
    for (int command : {1025, 519, 511, 658, 1023, 1128, -1, 70000}) {
        // Ignored commands return 0 as well, so the result alone proves nothing. The heartbeat
        // still lying in the buffer shows that no request was framed.
        EXPECT_EQ(session.DispatchCommand(command, body.data(), 2), 0) << command;
        EXPECT_EQ(LastRequest(session), Packet(8, 1051, body)) << command;
    }
}

TEST(PacketCheck, FaultyHeadersAreLoggedAndDropped)
{
    // Declared before the session so that it is destroyed after it, as the session's log keeps a
    // pointer to the panel.
    RecordingPanel panel;
    LoneSession lone;
    GameSession& session = lone.session;
    session.Log().SetPanel(&panel);

    // The length is right here, so the command is the reason for the refusal: 1025 lies just above
    // 1024, which the next test shows to be accepted.
    std::vector<uint8_t> wrongType = Packet(6, 1025);
    EXPECT_EQ(PacketCheck::CheckAndDispatch(wrongType.data(), 8, session), -1);
    std::vector<uint8_t> tooLong = Packet(40, 580, {1, 2});
    EXPECT_EQ(PacketCheck::CheckAndDispatch(tooLong.data(), 10, session), -1);
    // Only the size passed counts, not the bytes behind the pointer. Five bytes are less than a
    // header, so the body would have a length of 5 - 8 = -3.
    EXPECT_EQ(PacketCheck::CheckAndDispatch(tooLong.data(), 5, session), -1);
    EXPECT_EQ(panel.Lines(), (std::vector<std::string>{"数据包类型错误！ 命令: 0x401 长度: 6 8",
                                                       "数据包长出错! 命令: 0x244, 长度: 40 10",
                                                       "数据包长度小于0!"}));
}

TEST(PacketCheck, GoodPacketsReachDispatchWithTheirBody)
{
    RecordingPanel panel;
    LoneSession lone;
    GameSession& session = lone.session;
    session.Log().SetPanel(&panel);
    // A client command that passes the check (1024, MceActivetyGuest) is
    // forwarded as a request, which shows the body reached the dispatcher.
    const std::vector<uint8_t> packet = Packet(9, 1024, {0x08, 0x03, 0x10});
    EXPECT_EQ(PacketCheck::CheckAndDispatch(packet.data(), int(packet.size()), session), 0);
    EXPECT_EQ(LastRequest(session), packet);
    // Empty payload: dispatched with length 0, an empty MsePlayerInfo.
    const std::vector<uint8_t> empty = Packet(6, 580);
    EXPECT_EQ(PacketCheck::CheckAndDispatch(empty.data(), 8, session), 0);
    // A single line for two packets: forwarding the client command logs nothing.
    EXPECT_EQ(panel.Lines(), std::vector<std::string>{"更新用户信息成功！"});
}

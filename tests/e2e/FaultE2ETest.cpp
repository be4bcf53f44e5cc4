// One account scans against a world that misbehaves in one way at a time:
// whatever the fault, the engine logs what it saw, never crashes, and
// completes a round, in a new session where the fault cost it the old one.
// The log file keeps every line the panel showed, in the same order.

#include "E2EFixture.h"

#include "../support/TempDir.h"
#include "world/WorldCommands.h"

#include <algorithm>
#include <atomic>
#include <ostream>

namespace {

constexpr uint32_t kUin = 10002;
const std::string kSessionStart = "获取登录信息成功";
const std::string kTimedOut = "等待超时，正在重新加载...";
const std::string kReconnecting = "准备重新连接服务器...";

struct FaultCase {
    const char* name;
    world::Faults faults;
    // Sessions the engine needs for its first whole round, and the reloads
    // and reconnections that lead from one to the next.
    int sessions;
    int timeouts;
    int reconnects;
    // A line the client logs about the fault ("" when it passes silently).
    std::string logged;
    int autoConnect = 1;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<FaultCase> Cases()
{
    using world::CommandOf;
    return {
        // The world drops the line early, among the initial information, and
        // later, in the middle of the round's work in the stores.
        {"DroppedConnection", {.dropAfterPackets = 12, .oneConnection = true}, 2, 0, 1, ""},
        {"DroppedConnectionMidRound", {.dropAfterPackets = 40, .oneConnection = true}, 2, 0, 1, ""},
        // Without reconnection the engine plays on against the closed line
        // until the wait time-out gives it a new session.
        {"DroppedConnectionNoAutoConnect", {.dropAfterPackets = 3, .oneConnection = true}, 2, 1, 0, "", 0},
        {"SilenceOnBuying", {.silentOn = CommandOf("MceBuyGood"), .oneConnection = true}, 2, 1, 0, ""},
        // The peer stops answering anything in the middle of the round and
        // keeps the line open, without a FIN: only the wait time-out can tell.
        {"SilentWithoutFin", {.silentAfterPackets = 40, .oneConnection = true}, 2, 1, 0, ""},
        {"OneByteWrites", {.bytewise = true}, 1, 0, 0, ""},
        // The round waits for the answer that does not decode until the time-out.
        {"MalformedBody", {.malformedBodyOf = CommandOf("MseBuyGood"), .oneConnection = true}, 2, 1, 0,
         "解析MseBuyGood信息失败！"},
        {"HeaderWithABadCommand", {.badCommandHeader = true}, 1, 0, 0, ""},
        // Larger than the receive buffer, and so large that the length field reads
        // negative: the header is dropped and the body read on as headers, none
        // of which a client takes, until the stream is in step again.
        {"PacketAboveTheReceiveBuffer", {.oversizedBody = 30000}, 1, 0, 0, ""},
        {"PacketAboveTheLengthField", {.oversizedBody = 40000}, 1, 0, 0, ""},
    };
}

int CountOf(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Every fault scene keeps the players' log files, to hold them against the panel.
class LoggedE2E : public E2EFixture {
protected:
    void SetUp() override
    {
        workDir = logs_.File("");
        E2EFixture::SetUp();
    }

private:
    TempDir logs_;
};

class FaultE2E : public LoggedE2E, public ::testing::WithParamInterface<FaultCase> {
protected:
    // The log up to the first round end.
    static std::vector<std::string> FirstRound(Player& player)
    {
        std::vector<std::string> lines = player.panel.Lines();
        lines.erase(std::find(lines.begin(), lines.end(), RoundEnd()), lines.end());
        return lines;
    }
};

TEST_P(FaultE2E, TheEngineComesThroughWithAWholeRound)
{
    const FaultCase& c = GetParam();
    Player& p = AddPlayer(kUin, 2);
    p.runner->SetAutoConnect(c.autoConnect != 0);
    world->Faults().Set(kUin, c.faults);
    StartEngines();
    ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 1; })) << ::testing::PrintToString(p.panel.Lines());

    const std::vector<std::string> lines = FirstRound(p);
    EXPECT_EQ(CountOf(lines, kSessionStart), c.sessions);
    EXPECT_EQ(CountOf(lines, kTimedOut), c.timeouts);
    EXPECT_EQ(CountOf(lines, kReconnecting), c.reconnects);
    // The receiver drops the headers it cannot use without a word, so the
    // packet check behind it never has one to complain about.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("数据包"); }), 0);
    if (!c.logged.empty()) {
        EXPECT_EQ(CountOf(lines, c.logged), 1);
    }
    // The last session went the whole way from its start.
    const auto last = std::find(lines.rbegin(), lines.rend(), kSessionStart);
    ASSERT_NE(last, lines.rend());
    EXPECT_TRUE(InOrder(std::vector<std::string>(last.base() - 1, lines.end()),
                        {kSessionStart, "与服务器通信正常", "连接服务器成功！", "更新用户信息成功！", "加载场景信息成功！"}));

    const world::AccountFigures f = world->Counts().Of(kUin);
    EXPECT_GE(f.Requests(world::CommandOf("MceInit")), c.sessions);
    EXPECT_EQ(f.violations, 0);
    EXPECT_EQ(f.imperfectWelcomes, 0);
    EXPECT_GE(f.perfectWelcomes, 1);
    ExpectNothingLost(p);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultE2E, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

// The game server goes away (every connection closed, nothing listening)
// and comes back a while later on the same port: as soon as the round has
// begun, or in the middle of its work.
class ServerRestartE2E : public LoggedE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(ServerRestartE2E, AReconnectionRetriesUntilTheServerIsBackAndTheRoundsGoOn)
{
    Player& p = AddPlayer(kUin, 2);
    StartEngines();
    ASSERT_TRUE(WaitFor([&] { return p.panel.Count(GetParam()) >= 1; }));
    const uint16_t port = world->Server().Port();
    world->Server().Stop();
    const auto retries = [&] {
        const std::vector<std::string> lines = p.panel.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("重新连接失败，"); });
    };
    ASSERT_TRUE(WaitFor([&] { return retries() >= 3; }));
    ASSERT_EQ(world->Server().Start(port, 2), 0);
    ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 1; }));

    EXPECT_TRUE(p.runner->ScanRunning());
    EXPECT_EQ(p.panel.Count(kReconnecting), 1);
    EXPECT_EQ(p.panel.Count("获取登录信息失败！请重新点开始扫描再试！"), 0);
    EXPECT_TRUE(InOrder(p, {GetParam(), kReconnecting, "重新连接失败，5秒后第1次重试...",
                            "重新连接失败，10秒后第2次重试...", "重新连接失败，20秒后第3次重试...",
                            "与服务器通信正常", "连接服务器成功！", RoundEnd()}));
    const world::AccountFigures f = world->Counts().Of(kUin);
    EXPECT_EQ(f.violations, 0);
    EXPECT_GE(f.perfectWelcomes, 1);
    ExpectNothingLost(p);
}

INSTANTIATE_TEST_SUITE_P(Moments, ServerRestartE2E, ::testing::Values("连接服务器成功！", "【迎宾】完成！完美迎宾！"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return param.index == 0 ? std::string("AtTheRoundsStart") : std::string("MidRound");
                         });

// The game proxy's host name stops resolving while the account plays: the
// reconnection after a lost line retries until the name resolves again.
class UnresolvedHostE2E : public LoggedE2E {};

TEST_F(UnresolvedHostE2E, AReconnectionRetriesUntilTheNameResolvesAgain)
{
    // The first connection's lookup resolves; the name is gone from then on
    // until the test brings it back, however late the test thread runs.
    std::atomic<bool> resolvesAgain{false};
    std::atomic<int> lookups{0};
    Player& p = NewPlayer(kUin);
    p.resolve = [&](const std::string& host, std::string& ip) {
        const int lookup = ++lookups;
        if (host != "game-proxy.test" || (lookup > 1 && !resolvesAgain))
            return -1;
        ip = "127.0.0.1";
        return 0;
    };
    world->Game().AddAccount({kUin, "uid-" + std::to_string(kUin), "店主", 30, 2'000'000, 2});
    world->Game().RegisterSession(kUin, "uid-" + std::to_string(kUin), "initial");
    Endpoints endpoints;
    endpoints.game_proxy = Endpoint::Tcp("game-proxy.test", world->Server().Port());
    BindEngine(p, "skey", endpoints, data, keys.get());
    world->Faults().Set(kUin, {.dropAfterPackets = 40, .oneConnection = true});
    StartEngines();
    ASSERT_TRUE(WaitFor([&] { return p.panel.Count("重新连接失败，10秒后第2次重试...") == 1; }));
    resolvesAgain = true;
    ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 1; }));

    EXPECT_TRUE(InOrder(p, {kSessionStart, "与服务器通信正常", kReconnecting, "重新连接失败，5秒后第1次重试...",
                            "重新连接失败，10秒后第2次重试...", kSessionStart, "与服务器通信正常", RoundEnd()}));
    EXPECT_EQ(p.panel.Count("获取登录信息失败！请重新点开始扫描再试！"), 0);
    EXPECT_GE(lookups.load(), 4);
    const world::AccountFigures f = world->Counts().Of(kUin);
    EXPECT_EQ(f.violations, 0);
    EXPECT_GE(f.perfectWelcomes, 1);
    ExpectNothingLost(p);
}

// The wall is set hours back or forward while a welcome waits for its end,
// and again in the pause after the round: the round goes on at its pace,
// the next one follows its pause, and the file keeps every line although
// its stamps jump.
class ClockJumpE2E : public LoggedE2E, public ::testing::WithParamInterface<int64_t> {};

TEST_P(ClockJumpE2E, TheRoundsKeepTheirPaceAcrossAWallStep)
{
    Player& p = AddPlayer(kUin, 2);
    StartEngines();
    ASSERT_TRUE(WaitFor([&] { return p.panel.Count("开始迎客！") >= 1; }));
    clock.StepWall(GetParam());
    ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 1; }));
    clock.StepWall(GetParam());
    ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 2; }));

    EXPECT_EQ(p.panel.Count(kTimedOut), 0);
    EXPECT_EQ(p.panel.Count(kReconnecting), 0);
    // The pause between the rounds is the setting's, in elapsed time, unless
    // new customers called the next session earlier (without that line).
    if (const int64_t rescan = p.panel.TimeOf("开始扫描…"); rescan >= 0) {
        const int64_t pause = rescan - p.panel.TimeOf(RoundEnd());
        EXPECT_GT(pause, kRescanMinutes * 60'000);
        EXPECT_LT(pause, kRescanMinutes * 60'000 + 600'000);
    }
    EXPECT_TRUE(InOrder(p, {"开始迎客！", "【迎宾】完成！完美迎宾！", RoundEnd(), kSessionStart, "连接服务器成功！",
                            RoundEnd()}));
    const world::AccountFigures f = world->Counts().Of(kUin);
    EXPECT_EQ(f.violations, 0);
    EXPECT_EQ(f.imperfectWelcomes, 0);
    EXPECT_GE(f.perfectWelcomes, 2);
    ExpectNothingLost(p);
}

INSTANTIATE_TEST_SUITE_P(Steps, ClockJumpE2E, ::testing::Values(-3 * 3'600'000LL, 3 * 3'600'000LL),
                         [](const ::testing::TestParamInfo<int64_t>& param) {
                             return std::string(param.param < 0 ? "Back" : "Forward") + "ThreeHours";
                         });

} // namespace
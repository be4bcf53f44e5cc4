// The engine's session lifecycle against the test game server: how a scan
// ends by itself, the wait time-out, lost connections, pause and stop.

#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <MsePacket.pb.h>

#include "../support/LoopbackListener.h"

namespace {

constexpr int kMseAuthState = 521;
constexpr int kMsePlayerInfo = 580;
constexpr int kMseMapInfo = 571;
constexpr int kMceHeartbeat = 1051;
constexpr int kMceInit = 1056;

const char kTimeoutLine[] = "等待超时，正在重新加载...";
// The wall stays, is set back a day, is set forward a day.
constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kWallSteps[] = {0, -kDayMs, kDayMs};
const char kReconnectLine[] = "准备重新连接服务器...";

// A loopback port on which nobody listens.
uint16_t ClosedPort()
{
    uint16_t port = 0;
    close(ListenOnLoopback(1, port));
    return port;
}

// The scan thread stays inside the key request until the test opens it.
// answerLater: the fetch is out on a driver rather than holding a thread.
void StartIntoABlockedKeyFetch(EngineRig& rig, bool answerLater = false)
{
    rig.login.answerLater = answerLater;
    rig.login.Close();
    rig.Start();
    ASSERT_TRUE(rig.login.WaitBlocked());
}

// Started, connected, a tick run, then paused: no round and no wait
// time-out from here on, while heartbeats and keep-alives go on.
void StartThenPause(EngineRig& rig, const ScriptedGamePeer& peer)
{
    rig.Start();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
    ASSERT_TRUE(rig.clock.RunFor(1'000));
    rig.runner->ToggleScan();
    ASSERT_TRUE(rig.clock.RunFor(1'000));
}

size_t HandshakeCount(const ScriptedGamePeer& peer)
{
    return peer.Handshakes().size();
}

TEST(EngineLifecycle, ScanThatCannotStartEndsWithItsLinesAndResetsTheButtons)
{
    struct Case {
        const char* what;
        int resolveResult;
        int keyResult;
        bool refusedPort;
        int firstTime;
        std::vector<std::string> lines;
    };
    const std::string refused = "连接服务器【127.0.0.1】失败！请重新点击“开始扫描”再试！" + std::to_string(ECONNREFUSED);
    const Case cases[] = {
        {"host does not resolve", -1, 0, false, 0, {"获取登录信息失败！请重新点开始扫描再试！", "扫描结束!"}},
        {"keys refused", 0, 1, false, 0, {"获取登录信息失败！请重新点开始扫描再试！", "扫描结束!"}},
        {"connection refused, first use", 0, 0, true, 1,
         {"<settings dialog>", "获取登录信息成功", refused, "扫描结束!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGamePeer peer;
        EngineRig rig(c.refusedPort ? ClosedPort() : peer.Port());
        rig.resolveResult = c.resolveResult;
        rig.login.result = c.keyResult;
        rig.settings.first_time = c.firstTime;
        rig.Start();
        EXPECT_EQ(rig.panel.StatusCount("正在工作"), 1);
        ASSERT_TRUE(rig.WaitFor([&] { return !rig.runner->ScanRunning(); }));
        EXPECT_EQ(rig.panel.Lines(), c.lines);
        EXPECT_EQ(rig.panel.Caption(), "开始扫描");
        EXPECT_EQ(rig.panel.Status(), "扫描结束");
        EXPECT_FALSE(rig.panel.stopEnabled);
        EXPECT_EQ(rig.runner->RunState(), EngineRunState::Stopped);
        EXPECT_EQ(rig.runner->Settings().first_time, 0);
        EXPECT_EQ(HandshakeCount(peer), 0u);
    }
}

TEST(EngineLifecycle, AnExceptionInTheScanEndsOnlyThatScan)
{
    ScriptedGamePeer peer;
    EngineRig rig(peer.Port());
    rig.login.throws = true;
    rig.Start();
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.runner->ScanRunning(); }));
    EXPECT_EQ(rig.panel.Lines(), (std::vector<std::string>{"扫描出错：bad keys", "扫描结束!"}));
    EXPECT_EQ(rig.panel.Caption(), "开始扫描");
    EXPECT_EQ(rig.runner->RunState(), EngineRunState::Stopped);
}

// Whatever the wall does meanwhile (a day back, a day forward): elapsed
// time is monotonic, so the heartbeats keep their period and the time-out
// comes neither never nor at once.
TEST(EngineLifecycle, UnansweredWaitReloadsOnceAfter120SecondsWithAFullNewSession)
{
    for (const int64_t wallStep : kWallSteps) {
        SCOPED_TRACE(wallStep);
        ScriptedGamePeer peer; // takes the handshake and never answers
        EngineRig rig(peer.Port());
        rig.Start();
        ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
        EXPECT_EQ(peer.Handshakes()[0], "a,uid-1,secret-1");

        ASSERT_TRUE(rig.clock.RunFor(60'000));
        rig.clock.StepWall(wallStep);
        ASSERT_TRUE(rig.clock.RunFor(59'000));
        EXPECT_EQ(rig.panel.Count(kTimeoutLine), 0);
        // Heartbeats every 10 s meanwhile.
        ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.RequestsOf(kMceHeartbeat).size() >= 11; }));
        EXPECT_LE(peer.RequestsOf(kMceHeartbeat).size(), 12u);

        ASSERT_TRUE(rig.clock.RunFor(5'000));
        ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
        EXPECT_EQ(rig.panel.Count(kTimeoutLine), 1);
        EXPECT_EQ(rig.login.fetches.load(), 2);
        const std::vector<std::string> expected = {"获取登录信息成功", "与服务器通信正常", kTimeoutLine,
                                                   "获取登录信息成功", "与服务器通信正常"};
        EXPECT_EQ(rig.panel.Lines(), expected);
    }
}

TEST(EngineLifecycle, LostConnectionReconnectsOnlyWithAutoConnect)
{
    for (const int autoConnect : {1, 0}) {
        SCOPED_TRACE(autoConnect);
        ScriptedGamePeer peer;
        EngineRig rig(peer.Port());
        rig.settings.auto_connect = autoConnect;
        rig.Start();
        ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
        ASSERT_TRUE(rig.clock.RunFor(2'000));
        // Lost while paused: the new session runs all the same, although the
        // button still reads "继续".
        rig.runner->ToggleScan();
        peer.DropConnection();
        ASSERT_TRUE(rig.WaitFor([&] {
            return rig.panel.Count(kReconnectLine) + rig.panel.StatusCount("断开连接") == 1;
        }));
        ASSERT_TRUE(rig.clock.RunFor(60'000));
        if (autoConnect != 0) {
            ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
            EXPECT_EQ(rig.runner->RunState(), EngineRunState::Running);
            EXPECT_EQ(rig.panel.Caption(), "继续");
        } else {
            EXPECT_EQ(HandshakeCount(peer), 1u);
            EXPECT_EQ(rig.panel.Status(), "断开连接");
            EXPECT_EQ(rig.runner->Status(), "暂停扫描") << "only the account list shows the lost connection";
            EXPECT_EQ(rig.runner->RunState(), EngineRunState::Paused);
        }
        EXPECT_EQ(rig.panel.Count(kReconnectLine) + rig.panel.StatusCount("断开连接"), 1)
            << "closing our own socket reports nothing";
    }
}

// The wall steps too (see the wait time-out), between the two keep-alives.
TEST(EngineLifecycle, PauseKeepsHeartbeatsAndQueuesPacketsUntilResume)
{
    for (const int64_t wallStep : kWallSteps) {
        SCOPED_TRACE(wallStep);
        ScriptedGamePeer peer;
        EngineRig rig(peer.Port());
        ASSERT_NO_FATAL_FAILURE(StartThenPause(rig, peer));
        const size_t heartbeats = peer.RequestsOf(kMceHeartbeat).size();

        MsePlayerInfo player;
        player.set_name("player");
        player.set_level(3);
        MseMapInfo map;
        map.set_mapindex(0);
        peer.SendEmpty(kMseAuthState);
        peer.Send(kMsePlayerInfo, player);
        peer.Send(kMseMapInfo, map);
        // 700 s paused: 70 heartbeats, two keep-alives, no round and no time-out
        // although the round waits for the player's information.
        for (int half = 0; half < 14; ++half) {
            if (half == 7)
                rig.clock.StepWall(wallStep);
            ASSERT_TRUE(rig.clock.RunFor(50'000));
        }
        ASSERT_TRUE(peer.WaitUntil([&](const ScriptedGamePeer& p) { return p.RequestsOf(kMceHeartbeat).size() >= heartbeats + 70; }));
        EXPECT_EQ(rig.login.keepAlives.load(), 2);
        EXPECT_EQ(peer.RequestsOf(kMceInit).size(), 0u);
        EXPECT_EQ(rig.panel.Count(kTimeoutLine), 0);
        EXPECT_EQ(rig.panel.Count("连接服务器成功！"), 0);

        rig.runner->ToggleScan();
        ASSERT_TRUE(rig.clock.RunFor(1'000));
        ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.RequestsOf(kMceInit).size() == 1; }));
        std::vector<std::string> handled;
        for (const std::string& line : rig.panel.Lines()) {
            if (line == "连接服务器成功！" || line == "更新用户信息成功！" || line == "加载场景信息成功！")
                handled.push_back(line);
        }
        const std::vector<std::string> inArrivalOrder = {"连接服务器成功！", "更新用户信息成功！", "加载场景信息成功！"};
        EXPECT_EQ(handled, inArrivalOrder);
    }
}

// The key fetch holding a blocking thread, or out on a driver that answers later.
constexpr bool kFetchWays[] = {false, true};

TEST(EngineLifecycle, StopDuringKeyFetchEndsAtTheNextStepWithoutConnecting)
{
    for (const bool later : kFetchWays) {
        SCOPED_TRACE(later ? "answered later" : "blocking");
        ScriptedGamePeer peer;
        EngineRig rig(peer.Port());
        StartIntoABlockedKeyFetch(rig, later);
        // Asked to stop while the request is still running: a start meanwhile
        // starts no second scan thread.
        rig.runner->RequestStop();
        rig.runner->ToggleScan();
        EXPECT_TRUE(rig.runner->ScanRunning());
        rig.login.Open();
        ASSERT_TRUE(rig.WaitFor([&] { return !rig.runner->ScanRunning(); }));
        EXPECT_EQ(HandshakeCount(peer), 0u);
        EXPECT_EQ(rig.login.fetches.load(), 1);
        EXPECT_EQ(rig.panel.Count("扫描结束!"), 1);
        EXPECT_EQ(rig.panel.Caption(), "开始扫描");
        rig.runner->ToggleScan();
        ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
    }
}

TEST(EngineLifecycle, EngineDestroyedDuringALongRequestWaitsForItsThread)
{
    for (const bool later : kFetchWays) {
        SCOPED_TRACE(later ? "answered later" : "blocking");
        ScriptedGamePeer peer;
        EngineRig rig(peer.Port());
        StartIntoABlockedKeyFetch(rig, later);
        // The window side goes away while the request is still running; the
        // request ends a little later. The scan must not outlive the engine
        // it works on (the sanitizer builds would catch it).
        std::thread late([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rig.login.Open();
        });
        rig.runner.reset();
        late.join();
        EXPECT_EQ(rig.panel.Count("扫描结束!"), 1);
        EXPECT_EQ(HandshakeCount(peer), 0u);
    }
}

TEST(EngineLifecycle, AHangingKeepAliveHoldsNoHeartbeatBackAndEndsWithTheScan)
{
    for (const bool later : kFetchWays) {
        SCOPED_TRACE(later ? "answered later" : "blocking");
        ScriptedGamePeer peer;
        EngineRig rig(peer.Port());
        rig.login.hangKeepAlive = true;
        rig.login.answerLater = later;
        ASSERT_NO_FATAL_FAILURE(StartThenPause(rig, peer));
        const size_t heartbeats = peer.RequestsOf(kMceHeartbeat).size();
        // The first keep-alive starts after 300 s and never answers; the
        // heartbeats go on every 10 s, and no second keep-alive piles up.
        for (int i = 0; i < 7; ++i)
            ASSERT_TRUE(rig.clock.RunFor(100'000));
        ASSERT_TRUE(peer.WaitUntil(
            [&](const ScriptedGamePeer& p) { return p.RequestsOf(kMceHeartbeat).size() >= heartbeats + 70; }));
        EXPECT_EQ(rig.login.keepAlives.load(), 1);

        rig.clock.Release();
        rig.runner->StopScan();
        ASSERT_TRUE(rig.WaitFor([&] { return !rig.runner->ScanRunning(); }));
        EXPECT_EQ(rig.login.keepAlivesCancelled.load(), 1);
    }
}

TEST(EngineLifecycle, AStopWhileTheServerLeavesTheConnectUnansweredEndsTheScanAtOnce)
{
    // The connect waits on the read loop, where a close ends it: neither a
    // stop nor the engine's end waits out the system's connect time-out.
    UnansweredListener silent;
    EngineRig rig(silent.Port());
    const auto connecting = [&](int times) {
        return rig.WaitFor([&] { return rig.panel.Count("获取登录信息成功") == times; });
    };
    rig.Start();
    ASSERT_TRUE(connecting(1));
    rig.runner->RequestStop();
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.runner->ScanRunning(); }));
    EXPECT_EQ(rig.panel.Count("扫描结束!"), 1);
    for (const std::string& line : rig.panel.Lines())
        EXPECT_EQ(line.find("连接服务器【"), std::string::npos) << "a stop is no failure: " << line;

    rig.runner->ToggleScan();
    ASSERT_TRUE(connecting(2));
    rig.runner.reset();
    EXPECT_EQ(rig.panel.Count("扫描结束!"), 2);
}

// The delay in ms that a retry line of attempt `attempt` announces, or -1
// while there is none.
int64_t AnnouncedDelayMs(const RecordingView& panel, int attempt, std::string& line)
{
    const std::string head = "重新连接失败，";
    const std::string tail = "秒后第" + std::to_string(attempt) + "次重试...";
    for (const std::string& text : panel.Lines()) {
        if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
            text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        line = text;
        const std::string seconds = text.substr(head.size(), text.size() - head.size() - tail.size());
        return static_cast<int64_t>(std::stod(seconds) * 1000 + 0.5);
    }
    return -1;
}

TEST(EngineLifecycle, AReconnectionRetriesWithAJitteredGrowingDelayUntilItGetsThrough)
{
    ScriptedGamePeer peer;
    EngineRig rig(peer.Port());
    rig.context.random = SeededRandom(33);
    rig.Start();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
    // The key service fails for a while after the connection broke.
    rig.login.result = -1;
    peer.DropConnection();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.panel.Count(kReconnectLine) == 1; }));
    // Each failed attempt says when the next comes, a delay drawn below a
    // bound that doubles; the next comes then, also when the wall was set
    // back a day or forward a day meanwhile.
    const std::vector<int64_t> boundsMs = {5'000, 10'000, 20'000, 40'000, 80'000, 160'000, 300'000, 300'000};
    int64_t previousAt = -1;
    int64_t previousDelay = 0;
    bool belowBound = false;
    for (size_t i = 0; i < boundsMs.size(); ++i) {
        if (i == 3 || i == 5)
            rig.clock.StepWall(i == 3 ? -kDayMs : kDayMs);
        const int attempt = static_cast<int>(i + 1);
        std::string line;
        for (int step = 0; step < 301 && AnnouncedDelayMs(rig.panel, attempt, line) < 0; ++step)
            ASSERT_TRUE(rig.clock.RunFor(1'000));
        const int64_t delay = AnnouncedDelayMs(rig.panel, attempt, line);
        ASSERT_GE(delay, 0) << "attempt " << attempt;
        EXPECT_LE(delay, boundsMs[i]) << line;
        EXPECT_EQ(delay % 100, 0) << line;
        belowBound = belowBound || delay < boundsMs[i];
        EXPECT_EQ(rig.panel.Count(line), 1) << line;
        const int64_t at = rig.panel.TimeOf(line);
        if (previousAt >= 0) {
            EXPECT_EQ(at - previousAt, previousDelay) << line;
        }
        previousAt = at;
        previousDelay = delay;
    }
    EXPECT_TRUE(belowBound);
    EXPECT_EQ(rig.runner->RunState(), EngineRunState::Running);
    EXPECT_EQ(rig.panel.Count("获取登录信息失败！请重新点开始扫描再试！"), 0);
    rig.login.result = 0;
    ASSERT_TRUE(rig.clock.RunFor(300'000));
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
    EXPECT_EQ(rig.login.fetches.load(), 1 + 9);
}

TEST(EngineLifecycle, WhileTheKeyServiceIsDownTheAccountWaitsWithACountdownAndComesBackWithTheProbe)
{
    ScriptedGamePeer peer;
    EngineRig rig(peer.Port());
    // One account is enough to open this breaker; its first probe is a
    // minute away.
    GovernorSettings settings;
    settings.open_failures = 2;
    settings.open_accounts = 1;
    settings.first_probe_ms = 60'000;
    CConnectionGovernor governor(rig.scheduler, settings);
    rig.context.governor = &governor;
    rig.context.random = HighestRandom();
    rig.Start();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
    rig.login.result = -1;
    peer.DropConnection();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.panel.Count(kReconnectLine) == 1; }));
    // Two failures open it at +5 s; the retry at +15 s waits for the probe
    // at +65 s, which fails; the retry 20 s later waits for the next probe,
    // two minutes on, which gets through.
    const std::string firstWait = "服务器维护中，50秒后重试";
    const std::string secondWait = "服务器维护中，100秒后重试";
    for (int s = 0; s < 120 && rig.panel.StatusCount(secondWait) == 0; ++s)
        ASSERT_TRUE(rig.clock.RunFor(1'000));
    ASSERT_TRUE(governor.Open(GovernedKind::KeyFetch));
    EXPECT_EQ(rig.panel.StatusCount(firstWait), 1);
    EXPECT_EQ(rig.panel.StatusCount(secondWait), 1);
    EXPECT_EQ(rig.panel.Count(firstWait), 1);
    EXPECT_EQ(rig.panel.Count(secondWait), 1);
    EXPECT_EQ(rig.login.fetches.load(), 1 + 3);
    rig.login.result = 0;
    ASSERT_TRUE(rig.clock.RunFor(99'000));
    EXPECT_EQ(rig.login.fetches.load(), 1 + 3) << "nothing before the probe";
    ASSERT_TRUE(rig.clock.RunFor(2'000));
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
    EXPECT_FALSE(governor.Open(GovernedKind::KeyFetch));
    EXPECT_EQ(rig.panel.Status(), "正在工作");
    EXPECT_EQ(rig.login.fetches.load(), 1 + 4);
    rig.runner.reset();
}

TEST(EngineLifecycle, AnExpiredLoginEndsTheScanOnceAndOffersANewLogin)
{
    ScriptedGamePeer peer;
    EngineRig rig(peer.Port());
    rig.Start();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
    // The reconnection after a lost connection finds the login gone: no
    // retry can mend that, unlike a service that fails for a while.
    rig.login.result = kLoginKeyExpired;
    peer.DropConnection();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.panel.Count(kReconnectLine) == 1; }));
    for (int step = 0; step < 10 && rig.runner->ScanRunning(); ++step)
        ASSERT_TRUE(rig.clock.RunFor(1'000));
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.runner->ScanRunning(); }));
    const std::string expired = "登录已失效（QQ登录已过期或在别处重新登录），请重新登录后再开始扫描！";
    EXPECT_EQ(rig.panel.Count(expired), 1);
    EXPECT_EQ(rig.panel.Count("重新连接失败，5秒后第1次重试..."), 0);
    EXPECT_EQ(rig.panel.Count("获取登录信息失败！请重新点开始扫描再试！"), 0);
    EXPECT_EQ(rig.panel.Status(), CAccountRunner::kLoginExpiredStatus);
    EXPECT_EQ(rig.panel.loginsOffered.load(), 1);
    EXPECT_TRUE(rig.runner->LoginExpired());
    ASSERT_TRUE(rig.clock.RunFor(600'000));
    EXPECT_EQ(rig.login.fetches.load(), 2);

    // Start again without a new login: nothing is fetched, the login is offered.
    rig.runner->ToggleScan();
    EXPECT_FALSE(rig.runner->ScanRunning());
    EXPECT_EQ(rig.login.fetches.load(), 2);
    EXPECT_EQ(rig.panel.loginsOffered.load(), 2);

    // A new login's key plays again.
    rig.login.result = 0;
    rig.runner->Relogin("@fresh");
    EXPECT_FALSE(rig.runner->LoginExpired());
    rig.runner->ToggleScan();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
    EXPECT_EQ(rig.login.LastSkey(), "@fresh");
}

TEST(EngineLifecycle, AFloodWhilePausedIsDroppedAndTheSessionStartsOverAtResume)
{
    ScriptedGamePeer peer;
    EngineRig rig(peer.Port());
    ASSERT_NO_FATAL_FAILURE(StartThenPause(rig, peer));
    MsePlayerInfo player;
    player.set_name(std::string(30000, 'x'));
    for (int i = 0; i < 300; ++i)
        peer.Send(kMsePlayerInfo, player);
    // Real time for the receiving side to read the 9 MB (it takes a few
    // milliseconds), so that the bound is passed before the resume.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(rig.clock.RunFor(10'000));
    EXPECT_EQ(rig.runner->RunState(), EngineRunState::Paused);
    EXPECT_EQ(HandshakeCount(peer), 1u) << "paused: nothing is done about it yet";

    rig.runner->ToggleScan();
    ASSERT_TRUE(rig.clock.RunFor(1'000));
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
    EXPECT_EQ(rig.panel.Count("收到的数据过多，正在重新加载..."), 1);
    EXPECT_EQ(rig.panel.Count("更新用户信息成功！"), 0);
}

} // namespace
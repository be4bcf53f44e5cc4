// A whole round of a three-store account against the test game server,
// from the handshake to the reload on a new connection.

#include "EngineHarness.h"

#include "model/DisplayNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <MsePacket.pb.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

enum Command {
    kMseAddGuests = 517, kMseAuthState = 521, kMseBagInfo = 522, kMseBuyGood = 530, kMseEndGroupBuying = 541,
    kMseFriendList = 545, kMseHelpFriendFake = 557, kMseMapDetail = 569, kMseMapInfo = 571, kMsePathFind = 578,
    kMsePlayerInfo = 580, kMsePriceList = 582, kMseSelectMap = 595, kMseSetGood = 598, kMseStartGroupBuying = 606,
    kMseUnLockInfo = 616, kMseVisit = 619,
    kMceBuyGood = 1033, kMceEndGroupBuyingEx = 1041, kMceHeartbeat = 1051, kMceHelpFriendFake = 1052, kMceInit = 1056,
    kMceMapDetail = 1060, kMceSelectMap = 1076, kMceSetGood = 1079, kMceStartGroupBuying = 1086, kMceVist = 1095,
};

constexpr int kStores = 3;
constexpr int kFirstStore = 2;

MseMapInfo Store(int index, int32_t goodsid, int32_t goodscount)
{
    MseMapInfo map;
    map.set_mapindex(index);
    map.set_totalmapsize(kStores);
    ItemOnMap& shelf = *map.add_items();
    shelf.set_id("shelf-" + std::to_string(index));
    shelf.set_propid(10001); // a level-1 fruit shelf, 100 goods
    shelf.set_posx(5);
    shelf.set_posy(5);
    shelf.set_direction(1);
    shelf.set_goodsid(goodsid);
    shelf.set_goodscount(goodscount);
    return map;
}

MseAddGuests Customers(int32_t group)
{
    MseAddGuests customers;
    customers.set_groupid(group);
    if (group > 0) {
        for (int32_t id : {1, 2}) {
            GuestInfo& guest = *customers.add_guest();
            guest.set_id(id);
            NeedItem& need = *guest.add_needitem();
            need.set_goodstype(0);
            need.set_goodsnum(2);
        }
        customers.set_totalguestcnt(2);
    }
    return customers;
}

MsePriceList Prices()
{
    MsePriceList prices;
    PriceItem& banana = *prices.add_prices();
    banana.set_typeid_(30002);
    banana.set_islock(false);
    return prices;
}

FriendInfoLite Friend(const std::string& uid, const std::string& name, uint32_t level)
{
    FriendInfoLite entry;
    entry.set_uid(uid);
    entry.set_nickname(name);
    entry.set_level(level);
    return entry;
}

// Answers as the game server does: the initial information after MceInit,
// one answer per request, a new store's information after MceSelectMap.
class RoundServer {
public:
    explicit RoundServer(ScriptedGamePeer& peer)
    {
        peer.OnHandshake([](ScriptedGamePeer& p, const std::string&) { p.SendEmpty(kMseAuthState); });
        peer.OnRequest([this](ScriptedGamePeer& p, const ScriptedGamePeer::Request& r) { Answer(p, r); });
    }

private:
    void Answer(ScriptedGamePeer& p, const ScriptedGamePeer::Request& r)
    {
        switch (r.command) {
        case kMceInit: SendInitialInformation(p); break;
        case kMceMapDetail: p.SendEmpty(kMseMapDetail); break;
        case kMceBuyGood: {
            MseBuyGood bought;
            bought.set_succ(true);
            bought.set_money(982'000);
            BagItem& item = *bought.add_changeditems();
            item.set_typeid_(30002);
            item.set_count(3000);
            p.Send(kMseBuyGood, bought);
            break;
        }
        case kMceSetGood: {
            MseSetGood set;
            set.set_succ(true);
            p.Send(kMseSetGood, set);
            break;
        }
        case kMceStartGroupBuying: p.Send(kMseStartGroupBuying, MseStartGroupBuying()); break;
        case kMceEndGroupBuyingEx: AnswerEndOfGroupBuying(p, r.body); break;
        case kMceSelectMap: SwitchStore(p, r.body); break;
        case kMceVist: AnswerVisit(p, r.body); break;
        case kMceHelpFriendFake: {
            MseHelpFriendFake help;
            help.set_succ(true);
            help.set_gold(100);
            help.set_guestadd(1);
            p.Send(kMseHelpFriendFake, help);
            break;
        }
        default: break;
        }
    }

    static void SendInitialInformation(ScriptedGamePeer& p)
    {
        MsePlayerInfo player;
        player.set_name("店主");
        player.set_level(10);
        player.set_money(1'000'000);
        p.Send(kMsePlayerInfo, player);
        MseBagInfo bag;
        BagItem& banana = *bag.add_goods();
        banana.set_typeid_(30002);
        banana.set_count(500);
        p.Send(kMseBagInfo, bag);
        p.Send(kMseMapInfo, Store(kFirstStore, 30001, 10));
        p.Send(kMsePriceList, Prices());
        MseUnLockInfo unlock;
        GuestUnLockInfo& guest = *unlock.add_guestlist()->add_guestinfo();
        guest.set_unlocktype(1);
        guest.add_needtype(0);
        p.Send(kMseUnLockInfo, unlock);
        MsePathFind paths;
        PathInfo& path = *paths.add_path();
        for (const auto& [x, y] : {std::pair{6, 6}, std::pair{6, 5}}) {
            RouteInfo& point = *path.add_route();
            point.set_posx(x);
            point.set_posy(y);
        }
        p.Send(kMsePathFind, paths);
        p.Send(kMseAddGuests, Customers(501));
        MseFriendList friends;
        *friends.add_friendlist() = Friend("f-b", "Bob", 3);
        *friends.add_friendlist() = Friend("f-a", "Alice", 9);
        p.Send(kMseFriendList, friends);
    }

    static void AnswerEndOfGroupBuying(ScriptedGamePeer& p, const std::string& body)
    {
        MceEndGroupBuyingEx packet;
        packet.ParseFromString(body);
        if (packet.has_packetindex() && packet.packetindex() + 1 < packet.packetmax())
            return;
        MseEndGroupBuying result;
        result.set_guestfeel(2);
        result.set_addpublicpraise(3);
        result.set_addexp(10);
        result.set_addgold(50);
        p.Send(kMseEndGroupBuying, result);
    }

    static void SwitchStore(ScriptedGamePeer& p, const std::string& body)
    {
        MceSelectMap select;
        select.ParseFromString(body);
        p.Send(kMseSelectMap, MseSelectMap());
        p.Send(kMseMapInfo, Store(select.index() - 1, 30002, 100));
        p.Send(kMsePriceList, Prices());
        p.Send(kMseAddGuests, Customers(0));
    }

    static void AnswerVisit(ScriptedGamePeer& p, const std::string& body)
    {
        MceVist visit;
        visit.ParseFromString(body);
        MseVisit visited;
        visited.set_visiteduid(visit.uid());
        visited.mutable_mapinfo()->set_remainhelptimes(visit.uid() == "f-a" ? 1 : 0);
        p.Send(kMseVisit, visited);
    }
};

// The wait of a welcome depends on how many ticks the answers took.
std::vector<std::string> WithoutWaitSeconds(std::vector<std::string> lines)
{
    const std::string waiting = "【迎客中】...等待";
    for (std::string& line : lines) {
        if (line.rfind(waiting, 0) == 0)
            line = waiting + "N秒";
    }
    return lines;
}

TEST(EngineRound, ThreeStoresWelcomesFriendsAndTheReloadOnANewConnection)
{
    ScriptedGamePeer peer;
    RoundServer server(peer);
    EngineRig rig(peer.Port());
    rig.settings.rescan_interval = 20;
    rig.clock.Release();
    rig.Start();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; },
                               std::chrono::seconds(60)));
    for (int index : {0, 1, 2})
        EXPECT_TRUE(rig.runner->StoredScene(index).has_value()) << "the store page keeps store " << index;
    rig.StopEngine();

    const std::string store = DisplayNames::StoreName(kFirstStore);
    const std::vector<std::string> expected = {
        "获取登录信息成功",
        "与服务器通信正常",
        "连接服务器成功！",
        "更新用户信息成功！",
        "加载场景信息成功！",
        "更新 " + store + " 的顾客信息",
        "正在进货…",
        "【进货】成功！购买了 【数量3000 香蕉】,【金币 -18000】",
        "【补货成功】！ 给 1级【" + DisplayNames::ShelfTypeName(0) + "】 补充了 100 个【香蕉】",
        "开始迎客！",
        "【迎客中】...等待N秒",
        "【迎宾】完成！完美迎宾！",
        "【口碑 +3 (+0)】【经验 +10 (+0)】【金币 +50 (+0)】",
        "正在切换到【" + DisplayNames::StoreName(1) + "】…",
        "加载场景信息成功！",
        "更新 " + DisplayNames::StoreName(1) + " 的顾客信息",
        "正在切换到【" + DisplayNames::StoreName(0) + "】…",
        "加载场景信息成功！",
        "更新 " + DisplayNames::StoreName(0) + " 的顾客信息",
        "访问好友【Alice】...",
        "给好友帮忙,【金币 +100】【顾客 +1】",
        "访问好友【Bob】...",
        "一轮扫描结束。 20 分钟后重新扫描！",
        "开始扫描…",
        "获取登录信息成功",
        "与服务器通信正常",
    };
    std::vector<std::string> lines = WithoutWaitSeconds(rig.panel.Lines());
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);

    // Requests of the first connection: stores 2, 1, 0 twelve seconds apart,
    // the friends by level.
    std::vector<int32_t> switched;
    for (const auto& r : peer.RequestsOf(kMceSelectMap)) {
        MceSelectMap select;
        select.ParseFromString(r.body);
        switched.push_back(select.index());
        EXPECT_EQ(select.id(), "uid-1");
    }
    EXPECT_EQ(switched, (std::vector<int32_t>{2, 1}));
    const int64_t firstSwitch = rig.panel.TimeOf("正在切换到【" + DisplayNames::StoreName(1) + "】…");
    const int64_t secondSwitch = rig.panel.TimeOf("正在切换到【" + DisplayNames::StoreName(0) + "】…");
    // Switch times are kept in whole seconds, like every time of the round.
    EXPECT_GE(secondSwitch / 1000 - firstSwitch / 1000, 12);
    std::vector<std::string> visited;
    for (const auto& r : peer.RequestsOf(kMceVist)) {
        MceVist visit;
        visit.ParseFromString(r.body);
        visited.push_back(visit.uid());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"f-a", "f-b"}));
    EXPECT_EQ(peer.RequestsOf(kMceHelpFriendFake).size(), 1u);
    EXPECT_EQ(peer.RequestsOf(kMceBuyGood).size(), 1u);
    EXPECT_EQ(peer.RequestsOf(kMceSetGood).size(), 1u);
    EXPECT_EQ(peer.RequestsOf(kMceStartGroupBuying).size(), 1u);

    // The reload: more than rescan_interval × 60 s after the round's end, with
    // new keys on a new connection.
    const int64_t roundEnd = rig.panel.TimeOf("一轮扫描结束。 20 分钟后重新扫描！");
    const int64_t reload = rig.panel.TimeOf("开始扫描…");
    EXPECT_GT(reload - roundEnd, 1'200'000);
    EXPECT_LE(reload - roundEnd, 1'201'000);
    EXPECT_EQ(rig.login.fetches.load(), 2);
    EXPECT_EQ(peer.Handshakes()[1], "a,uid-1,secret-1");
}

// The wall is set a day back, or a day forward, at three moments of a round:
// while a welcome waits for its timed end, between two store switches, and
// in the pause before the next round. Each interval is kept all the same.
TEST(EngineRound, AWallStepEitherWayKeepsTheWelcomeWaitTheStoreSpacingAndTheRescanPause)
{
    constexpr int64_t kDayMs = 86'400'000;
    const std::string welcomeWait = "【迎客中】...等待";
    const std::string welcomed = "【迎宾】完成！完美迎宾！";
    const std::string firstSwitch = "正在切换到【" + DisplayNames::StoreName(1) + "】…";
    const std::string secondSwitch = "正在切换到【" + DisplayNames::StoreName(0) + "】…";
    const std::string roundEnd = "一轮扫描结束。 20 分钟后重新扫描！";
    for (const int64_t wallStep : {-kDayMs, kDayMs}) {
        SCOPED_TRACE(wallStep);
        ScriptedGamePeer peer;
        RoundServer server(peer);
        EngineRig rig(peer.Port());
        rig.settings.rescan_interval = 20;
        rig.Start();
        std::string waitLine;
        // Lets the clock run a second at a time until the line is there,
        // then steps the wall; at most an hour of clock time.
        const auto stepWallAt = [&](const std::function<bool()>& seen) {
            for (int second = 0; second < 3600 && !seen(); ++second) {
                if (!rig.clock.RunFor(1'000))
                    return false;
            }
            rig.clock.StepWall(wallStep);
            return seen();
        };
        ASSERT_TRUE(stepWallAt([&] {
            for (const std::string& line : rig.panel.Lines())
                if (line.starts_with(welcomeWait))
                    waitLine = line;
            return !waitLine.empty();
        }));
        ASSERT_TRUE(stepWallAt([&] { return rig.panel.Count(firstSwitch) == 1; }));
        ASSERT_TRUE(stepWallAt([&] { return rig.panel.Count(roundEnd) == 1; }));
        ASSERT_TRUE(rig.clock.RunFor(1'205'000));
        ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
        rig.StopEngine();

        const int64_t waitSeconds = std::stoll(waitLine.substr(welcomeWait.size()));
        // The answers come in real time while this clock runs a second at a
        // time, so the ends are late by some ticks, never by hours.
        const int64_t waited = rig.panel.TimeOf(welcomed) - rig.panel.TimeOf(waitLine);
        EXPECT_GE(waited, waitSeconds * 1000);
        EXPECT_LE(waited, waitSeconds * 1000 + 60'000);
        const int64_t spacing = rig.panel.TimeOf(secondSwitch) - rig.panel.TimeOf(firstSwitch);
        EXPECT_GE(spacing, 12'000);
        EXPECT_LE(spacing, 60'000);
        const int64_t pause = rig.panel.TimeOf("开始扫描…") - rig.panel.TimeOf(roundEnd);
        EXPECT_GT(pause, 1'200'000);
        EXPECT_LE(pause, 1'201'000);
        // Heartbeats every 10 s on the first connection, from start to reload.
        size_t firstConnection = 0;
        for (const auto& r : peer.RequestsOf(kMceHeartbeat))
            firstConnection += r.connection == 1 ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(firstConnection), rig.panel.TimeOf("开始扫描…") / 10'000.0 -
                    rig.panel.TimeOf("与服务器通信正常") / 10'000.0, 2.0);
        EXPECT_EQ(rig.panel.Count(welcomed), 1);
    }
}

} // namespace

namespace {

// The settings dialog saves while rounds run: the scan thread takes the new
// record at its next tick, never one half written (the thread-sanitizer leg
// runs this), and the round that follows uses it.
TEST(EngineRound, SettingsChangedFromTheWindowDuringARoundTakeEffectAtTheNextTick)
{
    ScriptedGamePeer peer;
    RoundServer server(peer);
    EngineRig rig(peer.Port());
    rig.settings.rescan_interval = 20;
    rig.clock.Release();
    rig.Start();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.panel.Count("连接服务器成功！") == 1; }));

    std::atomic<bool> done{false};
    std::thread window([&] {
        AccountSettings changed = rig.runner->Settings();
        changed.rescan_interval = 7;
        while (!done.load()) {
            rig.runner->ApplySettings(changed);
            rig.runner->SetAutoConnect(true);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const bool reloaded = peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; },
                                         std::chrono::seconds(60));
    done = true;
    window.join();
    ASSERT_TRUE(reloaded);
    rig.StopEngine();

    const int64_t roundEnd = rig.panel.TimeOf("一轮扫描结束。 7 分钟后重新扫描！");
    ASSERT_GE(roundEnd, 0);
    const int64_t reload = rig.panel.TimeOf("开始扫描…");
    EXPECT_GT(reload - roundEnd, 420'000);
    EXPECT_LE(reload - roundEnd, 421'000);
}

// In the pause before the next round the account sleeps past the ticks
// that would find nothing to do, yet what comes meanwhile is seen as soon
// as by the ticks it skipped: a packet, and a setting that makes the next
// round due at once.
TEST(EngineRound, AnAccountAsleepInThePauseWakesForAPacketAndForASetting)
{
    ScriptedGamePeer peer;
    RoundServer server(peer);
    EngineRig rig(peer.Port());
    rig.settings.rescan_interval = 20;
    rig.Start();
    const std::string roundEnd = "一轮扫描结束。 20 分钟后重新扫描！";
    for (int second = 0; second < 3600 && rig.panel.Count(roundEnd) == 0; ++second)
        ASSERT_TRUE(rig.clock.RunFor(1'000));
    ASSERT_EQ(rig.panel.Count(roundEnd), 1);
    // Nothing before the next heartbeat: the clock runs on to it at once.
    const auto wakesWithin500Ms = [&](const std::function<void()>& news, const std::string& line) {
        ASSERT_TRUE(rig.clock.RunFor(35'000));
        const int seen = rig.panel.Count(line);
        const int64_t sent = rig.clock.SteadyMs();
        news();
        // The bytes cross the loopback in real time while this clock stands.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(rig.clock.RunFor(1'000));
        ASSERT_EQ(rig.panel.Count(line), seen + 1);
        EXPECT_LE(rig.panel.TimeOf(line, seen) - sent, 500);
    };
    MsePlayerInfo player;
    player.set_name("店主");
    player.set_level(11);
    wakesWithin500Ms([&] { peer.Send(kMsePlayerInfo, player); }, "更新用户信息成功！");
    AccountSettings sooner = rig.runner->Settings();
    sooner.rescan_interval = 1;
    wakesWithin500Ms([&] { rig.runner->ApplySettings(sooner); }, "开始扫描…");
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 2; }));
    rig.StopEngine();
}

// The panel's buttons through a scan's life, as the account runner plays them.
TEST(EngineRound, ButtonsCaptionsStatusAndLinesFollowTheRunState)
{
    ScriptedGamePeer peer; // takes the handshake and never answers
    EngineRig rig(peer.Port());
    rig.Start();
    EXPECT_EQ(rig.panel.Caption(), "暂停");
    EXPECT_TRUE(rig.panel.stopEnabled);
    EXPECT_EQ(rig.runner->Status(), "正在工作");
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));

    const char* captions[] = {"继续", "暂停", "继续"};
    const char* statuses[] = {"暂停扫描", "正在工作", "暂停扫描"};
    for (int press = 0; press < 3; ++press) {
        rig.runner->ToggleScan();
        EXPECT_EQ(rig.panel.Caption(), captions[press]);
        EXPECT_EQ(rig.panel.Status(), statuses[press]);
    }
    EXPECT_EQ(rig.panel.Count("暂停扫描"), 2);
    EXPECT_EQ(rig.panel.Count("继续扫描"), 1);
    EXPECT_EQ(rig.runner->RunState(), EngineRunState::Paused);

    rig.clock.Release();
    rig.runner->StopScan();
    EXPECT_FALSE(rig.runner->ScanRunning());
    EXPECT_EQ(rig.panel.Caption(), "开始扫描");
    EXPECT_FALSE(rig.panel.stopEnabled);
    EXPECT_EQ(rig.panel.Status(), "扫描结束");
    const std::vector<std::string> lines = rig.panel.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 3], "正在结束扫描……");
    EXPECT_EQ(lines.back(), "扫描结束!");
    // Stopped already: the stop button does nothing.
    rig.runner->StopScan();
    EXPECT_EQ(rig.panel.Lines().size(), lines.size());

    EXPECT_EQ(CAccountRunner::FormatStats({120, 35, 1, 1, 4}),
              (StatsTexts{"金币：120", "经验：35", "完美迎宾/迎宾：1/1", "口碑：4"}));
}

// The user hears once why the activity log file stays empty; the lines
// still come.
TEST(EngineRound, ALogFileThatCannotBeMadeIsToldOnceAsALineAndTheStatus)
{
    TempDir work;
    WriteFile(work.File("logs"), "a file where the folder should be");
    EngineRig rig(1);
    rig.context.work_dir = work.File("");
    rig.Runner().AppendLog("A");
    rig.runner->AppendLog("B");

    const std::vector<std::string> lines = rig.panel.Lines();
    ASSERT_EQ(lines.size(), 3u);
    const std::string& told = lines[0];
    EXPECT_EQ(told.rfind("日志文件无法写入：logs/123456/", 0), 0u) << told;
    EXPECT_TRUE(told.ends_with(".txt: cannot be opened: Not a directory")) << told;
    EXPECT_EQ(lines[1], "A");
    EXPECT_EQ(lines[2], "B");
    EXPECT_EQ(rig.panel.Status(), told);
    EXPECT_EQ(rig.panel.StatusCount(told), 1);
}

} // namespace

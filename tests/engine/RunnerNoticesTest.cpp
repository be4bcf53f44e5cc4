// What the account runner tells the notifier on a manual clock against the
// scripted game server: reconnections that keep failing past the alarm,
// once per lost connection; a scan that ended by an error, with the line
// that says why; nothing for a stop the user pressed.

#include "EngineHarness.h"

#include "base/RandomSource.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

class RecordingSink final : public INoticeSink {
public:
    void Notify(Notice notice) override
    {
        std::lock_guard guard(lock_);
        notices_.push_back(std::move(notice));
    }
    std::vector<Notice> Notices() const
    {
        std::lock_guard guard(lock_);
        return notices_;
    }
    int CountOf(NoticeKind kind) const
    {
        int count = 0;
        for (const Notice& notice : Notices())
            count += notice.kind == kind ? 1 : 0;
        return count;
    }

private:
    mutable std::mutex lock_;
    std::vector<Notice> notices_;
};

constexpr int64_t kAlarmMs = 60'000;
const std::string kReconnectLine = "准备重新连接服务器...";

struct NoticeRig {
    explicit NoticeRig(uint16_t port) : rig(port)
    {
        rig.context.notices = &sink;
        rig.context.reconnect_alarm_ms = kAlarmMs;
        // Every retry waits its whole bound, so that the tries come at 5,
        // 15, 35 and 75 s.
        rig.context.random = HighestRandom();
    }
    // Runs the clock ms on, a second at a time.
    bool Run(int64_t ms)
    {
        for (int64_t ran = 0; ran < ms; ran += 1'000)
            if (!rig.clock.RunFor(1'000))
                return false;
        return true;
    }
    // The same until condition holds, at most limitMs.
    bool RunUntil(const std::function<bool()>& condition, int64_t limitMs)
    {
        for (int64_t ran = 0; ran <= limitMs && !condition(); ran += 1'000)
            if (!rig.clock.RunFor(1'000))
                return false;
        return condition();
    }

    RecordingSink sink;
    EngineRig rig;
};

TEST(RunnerNotices, ReconnectionsFailingPastTheAlarmAreToldOncePerLostConnection)
{
    ScriptedGamePeer peer;
    NoticeRig n(peer.Port());
    n.rig.Start();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
    for (int lost = 1; lost <= 2; ++lost) {
        SCOPED_TRACE(lost);
        n.rig.login.result = -1;
        peer.DropConnection();
        ASSERT_TRUE(n.rig.WaitFor([&] { return n.rig.panel.Count(kReconnectLine) == lost; }));
        // Tries at 5, 15, 35 s fail: still within the alarm.
        ASSERT_TRUE(n.Run(40'000));
        EXPECT_EQ(n.sink.CountOf(NoticeKind::ReconnectFailing), lost - 1);
        // The try at 75 s is past it; the ones after it tell nothing more.
        ASSERT_TRUE(n.RunUntil([&] { return n.sink.CountOf(NoticeKind::ReconnectFailing) == lost; }, 60'000));
        ASSERT_TRUE(n.Run(400'000));
        EXPECT_EQ(n.sink.CountOf(NoticeKind::ReconnectFailing), lost);
        n.rig.login.result = 0;
        ASSERT_TRUE(n.RunUntil([&] { return peer.Handshakes().size() == static_cast<size_t>(lost + 1); }, 400'000));
    }
    const std::vector<Notice> notices = n.sink.Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].uin, n.rig.settings.uin);
    EXPECT_NE(notices[0].text.find("重新连接已连续失败"), std::string::npos) << notices[0].text;
}

TEST(RunnerNotices, AScanEndedByAnErrorIsToldWithItsReasonAndAStopIsNot)
{
    ScriptedGamePeer peer;
    NoticeRig n(peer.Port());
    // The first session gives up at the first failure.
    n.rig.login.result = -1;
    n.rig.Start();
    ASSERT_TRUE(n.rig.WaitFor([&] { return !n.rig.runner->ScanRunning(); }));
    ASSERT_TRUE(n.rig.WaitFor([&] { return n.sink.CountOf(NoticeKind::ScanFailed) == 1; }));
    EXPECT_NE(n.sink.Notices()[0].text.find("获取登录信息失败"), std::string::npos) << n.sink.Notices()[0].text;

    n.rig.login.result = 0;
    n.rig.runner->ToggleScan();
    ASSERT_TRUE(peer.WaitUntil([](const ScriptedGamePeer& p) { return p.Handshakes().size() == 1; }));
    n.rig.clock.Release();
    n.rig.runner->StopScan();
    ASSERT_TRUE(n.rig.WaitFor([&] { return !n.rig.runner->ScanRunning(); }));
    EXPECT_EQ(n.sink.Notices().size(), 1u) << "a stop the user pressed tells no one";
}

} // namespace

// The notifier and its channel queues on a manual clock: what reaches a
// channel, when, and how often, with a channel of the test's own that
// records each send and fails as told.

#include "notify/CNotifier.h"

#include "../support/PollUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every attempt is recorded, refused ones too, so a test can read retry times from the list. The
// lock is there because the scheduler may call Send while the test reads.
class RecordingChannel final : public INoticeChannel {
public:
    explicit RecordingChannel(IClock& clock) : clock_(clock) {}
    int Send(const Notice& notice, std::string& error) override
    {
        std::lock_guard guard(lock_);
        // Recorded before the refusal is decided: four refusals and one success leave five
        // entries.
        sends.push_back({clock_.SteadyMs(), notice});
        if (failures > 0) {
            --failures;
            error = "refused";
            return -1;
        }
        return 0;
    }
    struct Sent {
        int64_t at;
        Notice notice;
    };
    std::vector<Sent> Sends()
    {
        std::lock_guard guard(lock_);
        return sends;
    }
    // Atomic because the test sets it from its own thread while Send counts it down.
    std::atomic<int> failures{0};

private:
    IClock& clock_;
    std::mutex lock_;
    std::vector<Sent> sends;
};

constexpr int64_t kQuietMs = 30 * 60'000;

// The order of the members matters: the notifier uses the scheduler and both use the clock, so the
// clock is built first and destroyed last. The two raw pointers refer to objects that the notifier
// holds, and are good only as long as the rig lives.
struct Rig {
    ManualClock clock;
    TaskScheduler scheduler{clock, 2};
    CNotifier notifier{scheduler, clock, kQuietMs};
    RecordingChannel* channel = nullptr;
    ChannelQueue* queue = nullptr;

    explicit Rig(ChannelQueue::Limits limits = {}, std::set<NoticeKind> kinds = {NoticeKind::LoginExpired,
                                                                                NoticeKind::ConnectionLost,
                                                                                NoticeKind::Test})
    {
        auto recording = std::make_unique<RecordingChannel>(clock);
        // Taken before the move, which leaves `recording` empty.
        channel = recording.get();
        queue = &notifier.AddChannel(std::move(recording), std::move(kinds), limits);
    }
    // Waits up to 5 s of real time for exactly these counts. One send too many that arrives before
    // the poll sees the match makes it time out and fail.
    bool Done(int sent, int failed = 0)
    {
        return PollUntil(
            [&] {
                const ChannelQueue::Counts counts = queue->Tally();
                return counts.sent == sent && counts.failed == failed;
            },
            5s);
    }
};

Notice Expired(uint32_t uin)
{
    return {NoticeKind::LoginExpired, uin, "店长", "登录已失效，请重新登录", 0};
}

TEST(Notifier, TheSameEventOfTheSameAccountOncePerQuietPeriod)
{
    Rig rig;
    rig.notifier.Notify(Expired(20260001));
    rig.notifier.Notify(Expired(20260001));
    rig.notifier.Notify(Expired(20260002));
    rig.notifier.Notify({NoticeKind::ConnectionLost, 20260001, "", "断开连接", 0});
    // A kind that the channel was not given never reaches it.
    rig.notifier.Notify({NoticeKind::UpdateOffered, 0, "", "有新版本", 0});
    ASSERT_TRUE(rig.Done(3));
    // One millisecond short of the period the repeat is still held back; at exactly kQuietMs it
    // goes out. With the two test notices, which no quiet period holds back, that makes 3 + 1 + 2
    // = 6.
    rig.clock.Advance(kQuietMs - 1);
    rig.notifier.Notify(Expired(20260001));
    rig.clock.Advance(1);
    rig.notifier.Notify(Expired(20260001));
    // A test notice is what the user asked for just now.
    rig.notifier.Notify({NoticeKind::Test, 0, "", "测试", 0});
    rig.notifier.Notify({NoticeKind::Test, 0, "", "测试", 0});
    ASSERT_TRUE(rig.Done(6));
    const auto sends = rig.channel->Sends();
    // The repeat left no entry, so index 1 is already the second account. Index 3 is the first
    // send after the quiet period.
    EXPECT_EQ(sends[1].notice.uin, 20260002u);
    EXPECT_EQ(sends[3].notice.uin, 20260001u);
    // Expired() leaves the time at 0, so the value seen here was filled in on the way to the
    // channel.
    EXPECT_EQ(sends[3].notice.wall_ms, rig.clock.NowMs());
}

TEST(Notifier, AFailedSendIsTriedAgainWithGrowingDelaysThenGivenUp)
{
    // Room for 32 notices, 4 attempts each, a first delay of 10 s that doubles, and 20 messages an
    // hour. The delays add up to 70 s on the rig's clock, though Done waits only 5 s of real time.
    Rig rig({32, 4, 10'000, 20});
    // Exactly as many refusals as one notice has attempts, so the second notice succeeds at its
    // first.
    rig.channel->failures = 4;
    rig.notifier.Notify(Expired(20260001));
    rig.notifier.Notify(Expired(20260002));
    ASSERT_TRUE(rig.Done(1, 1));
    const auto sends = rig.channel->Sends();
    ASSERT_EQ(sends.size(), 5u);
    EXPECT_EQ(sends[1].at - sends[0].at, 10'000);
    EXPECT_EQ(sends[2].at - sends[1].at, 20'000);
    EXPECT_EQ(sends[3].at - sends[2].at, 40'000);
    // The next notice waited for the first to be given up, then went at once.
    EXPECT_EQ(sends[4].notice.uin, 20260002u);
    EXPECT_EQ(sends[4].at, sends[3].at);
    EXPECT_EQ(rig.queue->Tally().last_error, "refused");
}

TEST(Notifier, NoMoreMessagesAnHourThanAllowed)
{
    Rig rig({32, 4, 10'000, 2});
    for (uint32_t uin = 20260001; uin <= 20260003; ++uin)
        rig.notifier.Notify(Expired(uin));
    ASSERT_TRUE(rig.Done(3));
    const auto sends = rig.channel->Sends();
    EXPECT_EQ(sends[1].at, sends[0].at);
    // Two are allowed an hour, so the third leaves when the first is a full hour old.
    EXPECT_EQ(sends[2].at - sends[0].at, 3'600'000);
}

} // namespace

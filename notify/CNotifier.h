#pragma once
// Hands each notice to the channels the user chose for its kind, once per
// quiet period for the same kind and account: an account that keeps
// failing the same way is told of once, not at every retry.

#include "notify/ChannelQueue.h"
#include "notify/NoticeSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class CNotifier final : public INoticeSink {
public:
    CNotifier(TaskScheduler& scheduler, IClock& clock, int64_t quietMs);

    // Before the first notice: a channel and the kinds it gets.
    ChannelQueue& AddChannel(std::unique_ptr<INoticeChannel> channel, std::set<NoticeKind> kinds,
                             ChannelQueue::Limits limits = {});
    // Any thread; never waits for a channel. Its wall time is set here.
    void Notify(Notice notice) override;

private:
    struct Route {
        std::set<NoticeKind> kinds;
        std::unique_ptr<ChannelQueue> queue;
    };

    // True when the same kind of the same account was passed on less than
    // the quiet period ago; else notes now.
    bool Quiet(const Notice& notice);

    TaskScheduler& scheduler_;
    IClock& clock_;
    const int64_t quiet_ms_;
    std::mutex lock_;
    std::map<std::pair<NoticeKind, uint32_t>, int64_t> last_passed_;
    std::vector<Route> routes_;
};

/*
 * Filters repeated notices, stamps the rest with the wall time and pushes a copy to each route
 * that wants the kind. lock_ guards only last_passed_; routes_ is read without it, so channels
 * must be added before notices start.
 */
#include "notify/CNotifier.h"

CNotifier::CNotifier(TaskScheduler& scheduler, IClock& clock, int64_t quietMs)
    : scheduler_(scheduler), clock_(clock), quiet_ms_(quietMs)
{
}

ChannelQueue& CNotifier::AddChannel(std::unique_ptr<INoticeChannel> channel, std::set<NoticeKind> kinds,
                                    ChannelQueue::Limits limits)
{
    auto queue = std::make_unique<ChannelQueue>(scheduler_, clock_, std::move(channel), limits);
    routes_.push_back({std::move(kinds), std::move(queue)});
    return *routes_.back().queue;
}

void CNotifier::Notify(Notice notice)
{
    if (Quiet(notice))
        return;
    notice.wall_ms = clock_.NowMs();
    for (Route& route : routes_)
        if (route.kinds.count(notice.kind) != 0)
            route.queue->Push(notice);
}

bool CNotifier::Quiet(const Notice& notice)
{
    // A test is what the user asked for just now.
    if (notice.kind == NoticeKind::Test)
        return false;
    const int64_t now = clock_.SteadyMs();
    std::lock_guard guard(lock_);
    const auto [last, first] = last_passed_.try_emplace({notice.kind, notice.uin}, now);
    if (first)
        return false;
    // A held-back repeat leaves the stored time alone, so steady repeats still pass once per quiet
    // period.
    if (now - last->second < quiet_ms_)
        return true;
    last->second = now;
    return false;
}

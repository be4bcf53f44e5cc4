/*
 * Sends queued notices one at a time, in order, with retries and an hourly limit. Push wakes
 * OnDue, which settles the last send, then waits or hands the front notice to strand_.Block. The
 * result returns through sent_ok_ and send_error_ for the next OnDue, which must not run before
 * they are stored.
 */
#include "notify/ChannelQueue.h"

namespace {

constexpr int64_t kHourMs = 3'600'000;

} // namespace

ChannelQueue::ChannelQueue(TaskScheduler& scheduler, IClock& clock, std::unique_ptr<INoticeChannel> channel,
                           Limits limits)
    : clock_(clock), channel_(std::move(channel)), limits_(limits), strand_(scheduler, [this] { OnDue(); })
{
}

void ChannelQueue::Push(const Notice& notice)
{
    {
        std::lock_guard guard(lock_);
        // The notice being sent or retried stays at the front and counts towards the capacity.
        if (queue_.size() >= limits_.capacity) {
            ++counts_.dropped;
            return;
        }
        queue_.push_back(notice);
    }
    strand_.RunNow();
}

ChannelQueue::Counts ChannelQueue::Tally() const
{
    std::lock_guard guard(lock_);
    return counts_;
}

void ChannelQueue::OnDue()
{
    std::unique_lock guard(lock_);
    const int64_t now = clock_.SteadyMs();
    Settle(now);
    if (queue_.empty() || sending_)
        return;
    if (const int64_t at = NextSendAt(now); at > now) {
        strand_.RunAt(at);
        return;
    }
    // Only a first try uses up the hourly allowance; retries are free.
    if (tries_ == 0)
        hour_.push_back(now);
    sending_ = true;
    const Notice notice = queue_.front();
    guard.unlock();
    strand_.Block([this, notice] {
        std::string error;
        const bool ok = channel_->Send(notice, error) == 0;
        {
            std::lock_guard done(lock_);
            sent_ok_ = ok;
            send_error_ = error;
        }
        strand_.RunNow();
    });
}

void ChannelQueue::Settle(int64_t now)
{
    if (!sending_)
        return;
    sending_ = false;
    if (!sent_ok_ && ++tries_ < limits_.tries) {
        // The wait doubles: if first_retry_ms were 1000, the retries would follow after 1000,
        // 2000, then 4000 ms.
        retry_at_ = now + (limits_.first_retry_ms << (tries_ - 1));
        return;
    }
    if (sent_ok_) {
        ++counts_.sent;
    } else {
        ++counts_.failed;
        counts_.last_error = send_error_;
    }
    queue_.pop_front();
    tries_ = 0;
    retry_at_ = 0;
}

int64_t ChannelQueue::NextSendAt(int64_t now)
{
    if (tries_ > 0)
        return retry_at_;
    while (!hour_.empty() && hour_.front() + kHourMs <= now)
        hour_.pop_front();
    // With per_hour 3 and starts at minutes 0, 10 and 20, the next may go at minute 60.
    if (static_cast<int>(hour_.size()) >= limits_.per_hour)
        return hour_.front() + kHourMs;
    return now;
}

#pragma once
// One channel's outbox: notices wait in a bounded queue and go out one at a
// time on the scheduler's blocking pool. A failed send is tried again after
// a growing delay, up to a number of tries; a channel that has sent its
// hourly allowance waits. A dead peer so costs one blocked send at a time
// and a queue of bounded length, never a thread per notice.

#include "base/TaskScheduler.h"
#include "notify/NoticeChannel.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class ChannelQueue {
public:
    struct Limits {
        size_t capacity = 32;
        int tries = 4;
        // The first retry waits this long, each later one twice as long.
        int64_t first_retry_ms = 10'000;
        int per_hour = 20;
    };
    struct Counts {
        int sent = 0;
        int failed = 0;  // given up after the last try
        int dropped = 0; // the queue was full
        std::string last_error;
    };

    ChannelQueue(TaskScheduler& scheduler, IClock& clock, std::unique_ptr<INoticeChannel> channel, Limits limits);
    ChannelQueue(const ChannelQueue&) = delete;
    ChannelQueue& operator=(const ChannelQueue&) = delete;

    // Any thread; never waits for the channel.
    void Push(const Notice& notice);
    Counts Tally() const;

private:
    void OnDue();
    // Under the lock: what the send that just returned means for the queue.
    void Settle(int64_t now);
    // Under the lock: when the front may go out; now when it may at once.
    int64_t NextSendAt(int64_t now);

    IClock& clock_;
    const std::unique_ptr<INoticeChannel> channel_;
    const Limits limits_;
    mutable std::mutex lock_;
    std::deque<Notice> queue_;
    // Start times of the messages of the last hour, oldest first.
    std::deque<int64_t> hour_;
    bool sending_ = false;
    bool sent_ok_ = false;
    std::string send_error_;
    int tries_ = 0;
    int64_t retry_at_ = 0;
    Counts counts_;
    TaskScheduler::Strand strand_; // last: its task uses the rest
};

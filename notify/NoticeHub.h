#pragma once
// The program's one sink for notices, whose notifier the user may replace
// at any time by saving new settings: producers keep the hub and never see
// the change. A notice handed over meanwhile goes to the old notifier or the
// new one, never to neither.

#include "notify/NoticeSink.h"

#include <memory>
#include <mutex>
#include <utility>

class NoticeHub final : public INoticeSink {
public:
    // Null: notices go nowhere.
    void Replace(std::shared_ptr<INoticeSink> sink)
    {
        std::lock_guard guard(lock_);
        sink_ = std::move(sink);
    }
    void Notify(Notice notice) override
    {
        std::shared_ptr<INoticeSink> sink;
        {
            std::lock_guard guard(lock_);
            sink = sink_;
        }
        if (sink)
            sink->Notify(std::move(notice));
    }

private:
    std::mutex lock_;
    std::shared_ptr<INoticeSink> sink_;
};

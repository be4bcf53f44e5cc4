#pragma once
// An account view that records what the account runner shows, from any
// thread: the log lines without their stamps (with the clock's monotonic
// time of each), the status texts, the captions, the stop button, the
// statistics.

#include "session/AccountPages.h"
#include "logic/AccountView.h"
#include "base/Clock.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class RecordingView : public IAccountView {
public:
    explicit RecordingView(const IClock* clock = nullptr) : clock_(clock) {}

    void AppendLog(const std::string& line) override
    {
        // "[HH:MM:SS] text": the stamp is the log file's business.
        const size_t text = line.find("] ");
        std::lock_guard guard(lock_);
        lines_.emplace_back(clock_ != nullptr ? clock_->SteadyMs() : 0,
                            text == std::string::npos ? line : line.substr(text + 2));
    }
    void ShowStatus(const std::string& text) override
    {
        std::lock_guard guard(lock_);
        statuses_.push_back(text);
    }
    void SetStartCaption(const std::string& caption) override
    {
        std::lock_guard guard(lock_);
        caption_ = caption;
    }
    void EnableStop(bool enabled) override { stopEnabled = enabled; }
    void ShowStats(const StatsTexts& texts) override
    {
        std::lock_guard guard(lock_);
        stats_ = texts;
    }
    IAccountPages& Pages() override { return pages_; }
    void OfferLogin() override { ++loginsOffered; }
    void ShowFirstUseSettings(AccountSettings&) override
    {
        ++settingsShown;
        std::lock_guard guard(lock_);
        lines_.emplace_back(clock_ != nullptr ? clock_->SteadyMs() : 0, "<settings dialog>");
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard guard(lock_);
        std::vector<std::string> lines;
        for (const auto& line : lines_)
            lines.push_back(line.second);
        return lines;
    }
    int Count(const std::string& line) const
    {
        int count = 0;
        for (const std::string& text : Lines())
            count += text == line ? 1 : 0;
        return count;
    }
    // Monotonic clock time (ms) of the n-th line with this text, -1 when there is none.
    int64_t TimeOf(const std::string& line, int n = 0) const
    {
        std::lock_guard guard(lock_);
        for (const auto& [time, text] : lines_) {
            if (text == line && n-- == 0)
                return time;
        }
        return -1;
    }
    // The last status shown, and how often a status was shown.
    std::string Status() const
    {
        std::lock_guard guard(lock_);
        return statuses_.empty() ? std::string() : statuses_.back();
    }
    int StatusCount(const std::string& text) const
    {
        std::lock_guard guard(lock_);
        int count = 0;
        for (const std::string& status : statuses_)
            count += status == text ? 1 : 0;
        return count;
    }
    std::string Caption() const
    {
        std::lock_guard guard(lock_);
        return caption_;
    }
    StatsTexts Stats() const
    {
        std::lock_guard guard(lock_);
        return stats_;
    }

    std::atomic<bool> stopEnabled{false};
    std::atomic<int> settingsShown{0};
    std::atomic<int> loginsOffered{0};

private:
    const IClock* clock_;
    mutable std::mutex lock_;
    std::vector<std::pair<int64_t, std::string>> lines_;
    std::vector<std::string> statuses_;
    std::string caption_;
    StatsTexts stats_;
    NoAccountPages pages_;
};

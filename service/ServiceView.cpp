/*
 * Keeps an account's newest log lines, status text and statistics under one lock and passes log
 * lines and status changes on to the journal. Line numbers never shift: dropped_ counts the lines
 * gone from the front, so line n sits at index n - dropped_ - 1.
 */
#include "service/ServiceView.h"

#include "service/JournalLog.h"

#include <algorithm>

namespace {

// The runner stamps its lines "[HH:MM:SS] "; the journal has its own stamp.
std::string WithoutStamp(const std::string& line)
{
    // The stamp takes 11 characters, so "[12:34:56] ready" becomes "ready"; a line with nothing
    // after its stamp stays whole.
    if (line.size() > 11 && line[0] == '[' && line[9] == ']' && line[10] == ' ')
        return line.substr(11);
    return line;
}

} // namespace

ServiceView::ServiceView(uint32_t uin, std::function<void()> changed)
    : prefix_(std::to_string(uin) + " "), changed_(std::move(changed))
{
}

void ServiceView::AppendLog(const std::string& line)
{
    journal::Line(journal::kInfo, prefix_ + (journal::ToJournal() ? WithoutStamp(line) : line));
    std::lock_guard guard(lock_);
    lines_.push_back(line);
    if (lines_.size() > kKeptLines) {
        lines_.pop_front();
        ++dropped_;
    }
}

void ServiceView::ShowStatus(const std::string& text)
{
    {
        std::lock_guard guard(lock_);
        if (status_ == text)
            return;
        status_ = text;
    }
    // The lock is released by now, so the callback may call Status without a deadlock.
    journal::Line(journal::kNotice, prefix_ + "<" + text + ">");
    if (changed_)
        changed_();
}

void ServiceView::ShowStats(const StatsTexts& texts)
{
    std::lock_guard guard(lock_);
    stats_ = texts;
}

std::string ServiceView::Status() const
{
    std::lock_guard guard(lock_);
    return status_;
}

StatsTexts ServiceView::Stats() const
{
    std::lock_guard guard(lock_);
    return stats_;
}

LogPage ServiceView::PageFrom(uint64_t first, size_t count) const
{
    LogPage page;
    page.last = dropped_ + lines_.size();
    first = std::max(first, dropped_ + 1);
    page.first = first;
    for (uint64_t n = first; n <= page.last && page.lines.size() < count; ++n)
        page.lines.push_back(lines_[n - dropped_ - 1]);
    return page;
}

LogPage ServiceView::LinesAfter(uint64_t after, size_t count) const
{
    std::lock_guard guard(lock_);
    return PageFrom(after + 1, count);
}

LogPage ServiceView::LastLines(size_t count) const
{
    std::lock_guard guard(lock_);
    const uint64_t last = dropped_ + lines_.size();
    return PageFrom(last >= count ? last - count + 1 : 1, count);
}

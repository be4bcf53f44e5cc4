#pragma once
// An account's view in the service: its log lines go to the journal behind
// the account's number and are kept, numbered, for the control API; its
// status text and statistics line are kept for the API and the metrics.
// Calls come from the account's scan and from the service's thread.

#include "logic/AccountView.h"
#include "session/AccountPages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct LogPage {
    // Numbers of the lines, from 1 for the account's first line; `first` is
    // the number of lines[0].
    uint64_t first = 0;
    std::vector<std::string> lines;
    // The number of the newest line kept (0: none yet).
    uint64_t last = 0;

    bool operator==(const LogPage&) const = default;
};

class ServiceView final : public IAccountView {
public:
    // The newest lines kept in memory; the log file keeps them all.
    static constexpr size_t kKeptLines = 5000;

    // changed: called (from any thread) after the status text changed.
    ServiceView(uint32_t uin, std::function<void()> changed);

    void AppendLog(const std::string& line) override;
    void ShowStatus(const std::string& text) override;
    void SetStartCaption(const std::string&) override {}
    void EnableStop(bool) override {}
    void ShowStats(const StatsTexts& texts) override;
    IAccountPages& Pages() override { return pages_; }
    // Nobody is there to answer: the account keeps the settings it has.
    void ShowFirstUseSettings(AccountSettings&) override {}
    // The dashboard offers the login; the status says why.
    void OfferLogin() override {}

    std::string Status() const;
    StatsTexts Stats() const;
    // At most `count` lines after line number `after`, oldest first; lines
    // no longer kept are skipped.
    LogPage LinesAfter(uint64_t after, size_t count) const;
    // The newest `count` lines.
    LogPage LastLines(size_t count) const;

private:
    LogPage PageFrom(uint64_t first, size_t count) const;

    const std::string prefix_;
    const std::function<void()> changed_;
    NoAccountPages pages_;
    mutable std::mutex lock_;
    std::deque<std::string> lines_;
    uint64_t dropped_ = 0; // lines before lines_[0]
    std::string status_;
    StatsTexts stats_;
};

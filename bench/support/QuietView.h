#pragma once
// A headless account view: it keeps no lines, only counts the ones that
// show the account played.

#include "session/AccountPages.h"
#include "logic/AccountView.h"

#include <cstdint>
#include <mutex>
#include <string_view>

struct PlayCounts {
    long lines = 0;
    long sessions = 0;
    long welcomes = 0;
    long perfect = 0;
    long roundsEnded = 0;
    long connectionsLost = 0;
    long pauses = 0;
    long waitTimeouts = 0;

    PlayCounts& operator+=(const PlayCounts& other);
    // Counts one stamped activity log line.
    void Count(std::string_view stamped);
};

// When an account ended its first and its last round, in steady ms (-1:
// none yet), and how many rounds lie between.
struct RoundSpan {
    int64_t firstMs = -1;
    int64_t lastMs = -1;
    long rounds = 0;
};

class QuietView final : public IAccountView {
public:
    void AppendLog(const std::string& line) override;
    void ShowStatus(const std::string&) override {}
    void SetStartCaption(const std::string&) override {}
    void EnableStop(bool) override {}
    void ShowStats(const StatsTexts&) override {}
    IAccountPages& Pages() override { return pages_; }
    void ShowFirstUseSettings(AccountSettings&) override {}
    void OfferLogin() override {}

    PlayCounts Counts() const;
    RoundSpan Rounds() const;

private:
    mutable std::mutex lock_;
    PlayCounts counts_;
    RoundSpan rounds_;
    NoAccountPages pages_;
};

#pragma once
// A headless account panel: it keeps no lines, only counts the ones that
// show the account played, and reconnects a broken connection as the real
// panel does with auto_connect on.

#include "base/AccountPanel.h"

#include <mutex>

class CVendraEngine;

struct PlayCounts {
    long lines = 0;
    long sessions = 0;
    long welcomes = 0;
    long perfect = 0;
    long roundsEnded = 0;
    long connectionsLost = 0;
    long pauses = 0;

    PlayCounts& operator+=(const PlayCounts& other);
};

class QuietPanel final : public IAccountPanel {
public:
    void AppendLog(const std::string& text) override;
    void SetStatus(const std::string&) override {}
    void SetStartCaption(const std::string&) override {}
    void EnableStop(bool) override {}
    void ShowStats(const WelcomeStats&) override {}
    void OnConnectionLost() override;
    void ToggleScan() override;
    void ShowFirstUseSettings(AccountSettings&) override {}

    PlayCounts Counts() const;

    CVendraEngine* engine = nullptr;

private:
    mutable std::mutex lock_;
    PlayCounts counts_;
};

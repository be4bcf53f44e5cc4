#pragma once
// An account panel without a window: each activity log line is stamped,
// appended to the account's log file and printed on standard output; the
// automation's own pause and the reconnection after a lost connection act
// on the engine as the window's panel does.

#include "base/AccountPanel.h"
#include "config/ActivityLog.h"

#include <cstdint>

class CVendraEngine;
class IClock;

class ConsolePanel final : public IAccountPanel {
public:
    ConsolePanel(IClock& clock, uint32_t uin);

    // Before the engine starts; the engine and settings outlive the panel's use.
    void Attach(CVendraEngine* engine, AccountSettings* settings);

    void AppendLog(const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void SetStartCaption(const std::string&) override {}
    void EnableStop(bool) override {}
    void ShowStats(const WelcomeStats&) override {}
    void OnConnectionLost() override;
    void ToggleScan() override;
    // Without a window the account keeps the settings it has.
    void ShowFirstUseSettings(AccountSettings&) override {}

private:
    ActivityLog log_;
    CVendraEngine* engine_ = nullptr;
    AccountSettings* settings_ = nullptr;
};

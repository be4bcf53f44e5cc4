#pragma once
// An account panel that only records the log lines it is given.

#include <string>
#include <vector>

#include "base/AccountPanel.h"

class RecordingPanel final : public IAccountPanel {
public:
    void AppendLog(const std::string& text) override { lines.push_back(text); }
    void SetStatus(const std::string&) override {}
    void SetStartCaption(const std::string&) override {}
    void EnableStop(bool) override {}
    void ShowStats(const WelcomeStats&) override {}
    void OnConnectionLost() override {}
    void ToggleScan() override {}
    void ShowFirstUseSettings(AccountSettings&) override {}

    std::vector<std::string> lines;
};

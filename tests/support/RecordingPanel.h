#pragma once
// An account panel that records what the core asks of it, from any thread.

#include "base/AccountPanel.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class RecordingPanel : public IAccountPanel {
public:
    void AppendLog(const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(text);
    }
    void SetStatus(const std::string&) override {}
    void SetStartCaption(const std::string&) override {}
    void EnableStop(bool) override {}
    void ShowStats(const WelcomeStats&) override {}
    void OnConnectionLost() override { ++connectionLost; }
    void ToggleScan() override {}
    void ShowFirstUseSettings(AccountSettings&) override {}

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }

    std::atomic<int> connectionLost{0};

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

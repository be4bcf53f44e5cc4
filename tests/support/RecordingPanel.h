#pragma once
// What a game session or connection asks of its account, recorded from
// any thread: the tests of the session and the connection alone.

#include "session/AccountPanel.h"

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
    void ShowStats(const WelcomeStats&) override {}
    void OnConnectionLost() override { ++connectionLost; }
    void ToggleScan() override {}
    void OnScanEnded() override {}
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

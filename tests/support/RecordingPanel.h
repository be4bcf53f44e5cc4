#pragma once
// What a game session or connection asks of its account, recorded from
// any thread, with the session's events: the tests of the session and
// the connection alone.

#include "session/AccountPanel.h"
#include "session/SessionEvent.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class RecordingPanel : public IAccountPanel, public ISessionEvents {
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
    void OnLoginExpired() override {}
    void ShowFirstUseSettings(AccountSettings&) override {}

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }

    void OnSessionEvent(const SessionEvent& event) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        events_.push_back(event);
    }
    std::vector<SessionEvent> Events()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }

    // Forgets what was recorded, as after a test's setup.
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.clear();
        events_.clear();
    }

    std::atomic<int> connectionLost{0};

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
    std::vector<SessionEvent> events_;
};

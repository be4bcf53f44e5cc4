#pragma once
// What the core asks of an account's panel. The window side implements it
// with Qt; tests implement it with recording fakes. Every call may come from
// any thread (engine, receive or UI thread); implementations carry it over to
// their own thread and return when it is done, except ShowStats, which may
// be delivered later. Texts are UTF-8.

#include "base/WelcomeStats.h"

#include <string>

struct AccountSettings;

class IAccountPanel {
public:
    virtual ~IAccountPanel() = default;

    // One activity log line, without its time stamp.
    virtual void AppendLog(const std::string& text) = 0;
    // The account's status text in the main window's account list.
    virtual void SetStatus(const std::string& text) = 0;
    // The start / pause / resume button's caption and the stop button's state.
    virtual void SetStartCaption(const std::string& caption) = 0;
    virtual void EnableStop(bool enabled) = 0;
    virtual void ShowStats(const WelcomeStats& stats) = 0;
    // The game connection broke without the owner closing it.
    virtual void OnConnectionLost() = 0;
    // The start / pause / resume button pressed by the automation itself.
    virtual void ToggleScan() = 0;
    // The settings dialog on an account's first scan; returns once it closed.
    virtual void ShowFirstUseSettings(AccountSettings& settings) = 0;
};

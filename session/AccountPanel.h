#pragma once
// What the engine, its game session and its connection ask of their
// account. The account runner implements it and turns each call into the
// account's rules and its view's updates; tests of the session alone
// implement it with recording fakes. Every call may come from any thread
// (engine, receive or UI thread). Texts are UTF-8.

#include "base/LogSink.h"
#include "net/LostConnectionSink.h"
#include "session/WelcomeStats.h"

#include <string>

struct AccountSettings;

// Besides the log lines and the lost connection, which the log channel and
// the connection below the session report on their own.
class IAccountPanel : public ILogSink, public ILostConnectionSink {
public:
    // The account's status text in the main window's account list.
    virtual void SetStatus(const std::string& text) = 0;
    virtual void ShowStats(const WelcomeStats& stats) = 0;
    // The start / pause / resume button pressed by the automation itself.
    virtual void ToggleScan() = 0;
    // The scan thread is about to end, by a stop or by itself.
    virtual void OnScanEnded() = 0;
    // The services refused the account's login key: the scan ends, and only
    // a new login lets it play again. Comes just before OnScanEnded.
    virtual void OnLoginExpired() = 0;
    // The settings dialog on an account's first scan; returns once it closed,
    // with settings as the user left them.
    virtual void ShowFirstUseSettings(AccountSettings& settings) = 0;
};

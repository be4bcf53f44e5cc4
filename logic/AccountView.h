#pragma once
// What an account runner shows: a pure view that the window's account panel
// and the headless program implement. Calls come from any thread and are
// applied in order; a view may apply them later (the window batches log
// lines), except ShowFirstUseSettings, which returns once the user closed
// the dialog. Texts are UTF-8 and are shown as plain text.

#include <string>

class IAccountPages;
struct AccountSettings;

// The four texts of the panel's statistics line.
struct StatsTexts {
    std::string gold;
    std::string exp;
    std::string welcome;
    std::string praise;

    bool operator==(const StatsTexts&) const = default;
};

class IAccountView {
public:
    virtual ~IAccountView() = default;

    // One activity log line with its time stamp, "[HH:MM:SS] text".
    virtual void AppendLog(const std::string& line) = 0;
    // The account's row in the main window's account list.
    virtual void ShowStatus(const std::string& text) = 0;
    // The start / pause / resume button's caption and the stop button's state.
    virtual void SetStartCaption(const std::string& caption) = 0;
    virtual void EnableStop(bool enabled) = 0;
    virtual void ShowStats(const StatsTexts& texts) = 0;
    // The tab pages; they outlive the runner's use of the view.
    virtual IAccountPages& Pages() = 0;
    virtual void ShowFirstUseSettings(AccountSettings& settings) = 0;
    // The account's login is no longer valid: the front offers a new login
    // for the number.
    virtual void OfferLogin() = 0;
    // The scan paused or ended without the user's press (the automation's
    // own pause, a connection that failed); status is what the account's row
    // now says. A front with somewhere to tell it (the tray) does.
    virtual void TellScanStoppedByItself(const std::string& status) { (void)status; }
};

#pragma once
// One logged-in account from its first scan to its logout: the key source,
// the engine, the activity log file and the status text, and the rules of
// the account panel that are not about widgets (start / pause / resume,
// stop, a lost connection, the statistics line, a scan that ends by itself).
// The window's panel and the headless program drive it from their UI thread
// and show what it tells their IAccountView; so do the tests.

#include "session/AccountPanel.h"
#include "session/SessionEvent.h"
#include "logic/AccountView.h"
#include "base/ILoginInfoSource.h"
#include "base/LogChannel.h"
#include "config/ActivityLog.h"
#include "config/Endpoints.h"
#include "config/SharedSettings.h"
#include "logic/CVendraEngine.h"
#include "logic/RoundRecorder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CDataConfig;

// What every account of the program shares.
// Its engine parts outlive the runners.
struct AccountContext : EngineShared {
    // Where the keys are fetched and the game is played.
    Endpoints endpoints;
    // The folder below which logs/<uin>/ holds the log files; empty: none.
    std::string work_dir = ".";
    // Null: each account fetches its keys from the endpoints' Qzone services.
    ILoginInfoSource* keys = nullptr;
    // Takes every finished round; null: none are kept.
    IRoundSink* rounds = nullptr;
};

class CAccountRunner final : private IAccountPanel, private ISessionEvents {
public:
    // The view and the context's parts outlive the runner.
    CAccountRunner(const AccountContext& context, uint32_t uin, const std::string& skey,
                   const AccountSettings& settings, IAccountView& view);
    ~CAccountRunner() override;
    CAccountRunner(const CAccountRunner&) = delete;
    CAccountRunner& operator=(const CAccountRunner&) = delete;

    // UI thread: the start / pause / resume button and the stop button;
    // from any other thread ToggleScan is the automation's own press.
    void ToggleScan() override;
    void StopScan();
    // Program end: the scan ends at its next tick; the destructor waits.
    void RequestStop()
    {
        stop_asked_ = true;
        engine_->RequestStop();
    }

    // Any thread: an activity log line, stamped, written to the file, shown.
    void AppendLog(const std::string& text) override;
    // The account's status text, also shown in the account list.
    void SetStatus(const std::string& text) override;
    // Something the user must hear of (a file that cannot be written): a log
    // line and the status text.
    void ReportProblem(const std::string& text);
    std::string Status() const;

    // UI thread: new settings take effect at the scan's next tick.
    void ApplySettings(const AccountSettings& settings);
    AccountSettings Settings() const { return settings_.Get(); }
    void SetAutoConnect(bool on);

    // The services no longer take the account's login key: its scan ended
    // and cannot start again until a new login.
    bool LoginExpired() const { return login_expired_.load(); }
    // UI thread: a new login of the same number, for an account whose scan
    // has ended (an expired login).
    void Relogin(const std::string& skey);

    // The status of an account whose login is no longer valid.
    static constexpr const char* kLoginExpiredStatus = "登录已失效，请重新登录";

    uint32_t Uin() const { return uin_; }
    EngineRunState RunState() const { return engine_->RunState(); }
    bool ScanRunning() const { return engine_->ScanRunning(); }
    GameKeys Keys() const { return engine_->Keys(); }
    // The store page's data: the last state seen of a store, kept across sessions.
    std::optional<MseMapInfo> StoredScene(int index) const;

    // Any thread: what the account did since the runner started.
    AccountTotals Totals() const { return recorder_.Totals(); }

    // The statistics line before the first welcome, and after one.
    static StatsTexts InitialStats();
    static StatsTexts FormatStats(const WelcomeStats& stats);

private:
    void ShowStats(const WelcomeStats& stats) override;
    void OnConnectionLost() override;
    void OnSessionEvent(const SessionEvent& event) override;
    void TellHistoryNews();
    void OnScanEnded() override;
    void OnLoginExpired() override;
    void ShowFirstUseSettings(AccountSettings& settings) override;
    void ShowStopped();

    const uint32_t uin_;
    IAccountView& view_;
    // The thread that made the runner: the front's UI thread.
    const std::thread::id ui_thread_ = std::this_thread::get_id();
    // Set while a stop was asked for, so that the scan's end is not told as
    // one that came by itself.
    std::atomic<bool> stop_asked_{false};
    SharedSettings settings_;
    std::mutex log_lock_;
    ActivityLog log_file_;
    mutable std::mutex status_lock_;
    std::string status_;
    std::atomic<bool> login_expired_{false};
    LogChannel keys_log_{this};
    RoundRecorder recorder_;
    std::unique_ptr<ILoginInfoSource> own_keys_;
    std::unique_ptr<CVendraEngine> engine_; // last: its thread uses the rest
};

#pragma once
// The main window: the logged-in accounts on the left with the commands to
// log one in or out, the shown account's panel on the right, the run-time
// clock, the maker's notice page and the tray icon. Closing it, once
// confirmed, ends the program after every scan has ended.

#include "base/BuildInfo.h"
#include "logic/CAccountRunner.h"
#include "ui/AccountRegistry.h"
#include "ui/CLoginDlg.h"
#include "ui/GameWindowFlow.h"
#include "ui/CancellableThread.h"
#include "ui/UiDispatcher.h"
#include "ui/WindowMemory.h"
#include "update/VersionInfo.h"

#include <QLabel>
#include <QMenu>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>
#include <string>

class CGameConfig;
class StartupData;
class WindowNotices;
struct StartupOptions;

class CVendraDlg final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kProductText = BuildInfo::kProductText;

    explicit CVendraDlg(UiDispatcher& dispatcher, QWidget* parent = nullptr);
    ~CVendraDlg() override;

    // Loads the data and config.xml; a failure is told, the download page
    // opened and -1 returned: the program then ends without a login. 1: the
    // folder is another running program's, whose window was brought to the
    // front; this one ends quietly.
    int LoadStartupData(StartupData& startup, const StartupOptions& options);
    // What the accounts share and where their settings are; the notice page
    // when url is valid.
    void Attach(const AccountContext& context, CGameConfig& config, const QUrl& notice);

    // Asks the maker's site for the version file on a thread of its own; a
    // newer version comes back as the update request.
    void StartVersionCheck();
    // The update request (first parameter 1): the update dialog, modal; a
    // cancel of a mandatory update ends the program.
    void OnUpdateRequest(int first, const VersionInfo& info);

    // The login; a cancel ends the program when closeOnCancel. preset: the
    // number to log in again (an account whose login expired), 0 for none.
    void ShowLoginDialog(bool closeOnCancel, uint32_t preset = 0);
    // An account's login is no longer valid: asks whether to log it in again.
    void OfferLogin(uint32_t uin);
    CVendraWrapDlg* AddAccount(uint32_t uin, const std::string& skey);
    // After a login: a failed save of config.xml, told on the account's panel.
    void TellSaveFailure(CVendraWrapDlg& panel);
    void SelectAccount(uint32_t uin);
    void RefreshAccountList();
    void SetAccountStatus(uint32_t uin, const QString& text);
    void LogoutAccount();
    // The selected rows' accounts (several can be selected), in list order.
    std::vector<CVendraWrapDlg*> SelectedPanels() const;
    // Logs each account out after its own confirmation.
    void LogoutAccounts(const std::vector<uint32_t>& uins);
    void OpenSettings();
    // "通知": where the notices reach the user.
    void OpenNotifications();
    // "打开游戏" for the shown account.
    void OpenGameWindow(GamePlatform platform);
    // Tests see the game window's address instead of the window.
    void SetGameWindow(GameWindowShow show) { game_window_ = std::move(show); }
    void RunClockTick();
    // "关于 Vendra": version, build date, licence and the program's folders.
    void ShowAbout();
    void AddTrayIcon();
    // Ends the program without asking (a failed start, a cancelled first
    // login, a stop signal); every scan ends first.
    void EndWithoutAsking();
    bool Ended() const { return ended_; }

    // What the login is asked for: the number shown first, and the numbers
    // that must not log in again because they are playing.
    struct LoginRequest {
        uint32_t preset = 0;
        CLoginDlg::NumberInUse in_use;
    };
    using LoginPrompt = std::function<std::optional<LoginOutcome>(const LoginRequest&)>;
    // Tests log in without the dialog.
    void SetLoginPrompt(LoginPrompt prompt) { login_prompt_ = std::move(prompt); }

    // What the tests look at.
    AccountRegistry& Registry() { return registry_; }
    // Null before Attach.
    WindowNotices* Notices() const { return notices_.get(); }
    QTreeWidget* AccountList() const { return accounts_; }
    QLabel* RunClock() const { return run_clock_; }
    QPushButton* LoginButton() const { return login_; }
    QPushButton* LogoutButton() const { return logout_; }
    QPushButton* SettingsButton() const { return settings_; }
    QSystemTrayIcon* Tray() const { return tray_; }
    bool LoginTimerActive() const { return login_timer_.isActive(); }
    void SetRunSeconds(int seconds) { run_seconds_ = seconds; }
    // What a click on the tray icon does.
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    void ShowAccountMenu(const QPoint& at);
    void BuildTrayMenu();
    void RefreshTrayTip();
    void ShowRowLook(QTreeWidgetItem& row, uint32_t uin, const QString& status);
    void AddAccountRow(uint32_t uin, const CVendraWrapDlg& panel);
    QWidget* BuildLeftColumn();
    void OnAccountClicked();
    void ShowScanNotice(uint32_t uin, const QString& text);
    // The login of a number that is already logged in: a new login key for
    // an account whose login expired, else refused.
    void AcceptRelogin(const LoginOutcome& outcome);
    // Starts the account's first scan after a login, or says how to.
    void AfterLogin(CVendraWrapDlg& panel, bool startScan);
    void ShowNotice(const QUrl& url);

    UiDispatcher& dispatcher_;
    UiCalls calls_; // the version check's answer; dropped once the window is gone
    AccountContext context_;
    CGameConfig* config_ = nullptr;
    LoginPrompt login_prompt_;
    GameWindowShow game_window_;
    QTreeWidget* accounts_ = nullptr;
    QPushButton* login_ = nullptr;
    QPushButton* logout_ = nullptr;
    QPushButton* settings_ = nullptr;
    QWidget* notice_area_ = nullptr;
    QStackedWidget* panels_area_ = nullptr;
    QLabel* run_clock_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* tray_menu_ = nullptr;
    // Accounts whose scan ended or paused by itself, until they start again.
    std::set<uint32_t> stopped_by_itself_;
    WindowMemory memory_;
    QTimer run_timer_;
    QTimer login_timer_;
    int run_seconds_ = 0;
    bool ended_ = false;
    QUrl update_notes_; // none in tests that attach without pages
    CancellableThread version_check_;
    // Outlives the accounts, which tell it.
    std::unique_ptr<WindowNotices> notices_;
    AccountRegistry registry_; // last: its panels are children of the area above
};

#pragma once
// An account's panel: its tab pages, the scan buttons, the statistics
// line, the reconnection switch and the activity log list. It owns the
// account's runner, which holds the panel's rules; the panel is the
// runner's view. Calls of the view from the engine and receive threads are
// queued to the UI thread through the dispatcher, in order.

#include "logic/AccountView.h"
#include "ui/AccountPagesBridge.h"
#include "ui/UiDispatcher.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CAccountRunner;
class CTabSheet;
class LogFindBar;
class LogListModel;
struct AccountContext;
struct AccountSettings;

class CVendraWrapDlg final : public QWidget, public IAccountView {
    Q_OBJECT
public:
    // The first-use settings dialog, run on the UI thread while the scan waits.
    using SettingsPrompt = std::function<void(AccountSettings&)>;

    CVendraWrapDlg(const AccountContext& context, uint32_t uin, const std::string& skey,
                   const AccountSettings& settings, UiDispatcher& dispatcher, QWidget* parent = nullptr);
    // Stops the scan first, keeping the event loop going while it ends.
    ~CVendraWrapDlg() override;

    uint32_t Uin() const { return uin_; }
    CAccountRunner& Runner() { return *runner_; }
    const CAccountRunner& Runner() const { return *runner_; }
    void SetSettingsPrompt(SettingsPrompt prompt) { settings_prompt_ = std::move(prompt); }
    // "停止扫描" as pressed; returns once the scan has ended.
    void StopScan();
    // The program ends: the scan is told to stop now and waited for later.
    void RequestStop();

    // IAccountView, from any thread.
    void AppendLog(const std::string& line) override;
    void ShowStatus(const std::string& text) override;
    void SetStartCaption(const std::string& caption) override;
    void EnableStop(bool enabled) override;
    void ShowStats(const StatsTexts& texts) override;
    IAccountPages& Pages() override { return *bridge_; }
    void ShowFirstUseSettings(AccountSettings& settings) override;
    void OfferLogin() override;
    void TellScanStoppedByItself(const std::string& status) override;

    // The controls, for the main window and the tests.
    QPushButton* StartButton() const { return start_; }
    QPushButton* StopButton() const { return stop_; }
    QCheckBox* AutoConnectBox() const { return auto_connect_; }
    QLabel* ClearLogLink() const { return clear_log_; }
    QTableView* LogView() const { return log_view_; }
    LogListModel& LogModel() const { return *log_model_; }
    LogFindBar* FindBar() const { return find_bar_; }
    CTabSheet* Tabs() const { return tabs_; }
    // logs/<uin>/ below the program's folder.
    const std::string& LogFolder() const { return log_folder_; }
    const AccountPageSet& PageSet() const { return pages_; }
    // Gold, experience, praise and welcomes, as shown.
    StatsTexts ShownStats() const;

signals:
    // "打开游戏" pressed (UI thread).
    void OpenGameAsked();
    // The text for the account list's status column (UI thread).
    void StatusShown(uint32_t uin, const QString& text);
    // The automation stopped or paused the scan by itself (UI thread).
    void ScanNotice(uint32_t uin, const QString& text);
    // The account's login is no longer valid (UI thread).
    void LoginOffered(uint32_t uin);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildButtons();
    QWidget* BuildStats();
    QWidget* BuildLog();
    void BuildPages(const AccountContext& context);
    void PlaceClearLink();
    void KeepLogAnchor();
    // Ctrl+C and the context menu's "复制" and "打开日志文件夹".
    void AddLogCommands();
    void CopySelectedLog();

    const uint32_t uin_;
    // Calls queued to the UI thread; dropped when the panel went meanwhile.
    UiCalls calls_;
    SettingsPrompt settings_prompt_;

    CTabSheet* tabs_ = nullptr;
    AccountPageSet pages_;
    std::unique_ptr<AccountPagesBridge> bridge_;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* game_ = nullptr;
    QCheckBox* auto_connect_ = nullptr;
    QLabel* gold_ = nullptr;
    QLabel* exp_ = nullptr;
    QLabel* praise_ = nullptr;
    QLabel* welcome_ = nullptr;
    QGroupBox* log_box_ = nullptr;
    QLabel* clear_log_ = nullptr;
    QTableView* log_view_ = nullptr;
    LogListModel* log_model_ = nullptr;
    LogFindBar* find_bar_ = nullptr;
    int log_anchor_ = 0;
    std::string log_folder_;
    std::unique_ptr<CAccountRunner> runner_; // last: its threads call the rest
};

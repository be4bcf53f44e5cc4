#pragma once
// An account's panel: its tab pages, the scan buttons, the statistics
// line, the reconnection switch and the activity log list. It owns the
// account's runner, which holds the panel's rules; the panel is the
// runner's view. Calls of the view from the engine and receive threads are
// queued to the UI thread through the dispatcher, in order.
//
// The panel's state lives outside its widgets (the pages' in StoredPages,
// the log's in its model, the captions and statistics in plain values), and
// the widgets are built when the panel is first shown or one is asked for;
// only the page in view is filled. The panels of a thousand accounts that
// nobody looks at then cost their data, never a widget or a table update.

#include "base/Clock.h"
#include "logic/AccountView.h"
#include "logic/StoredPages.h"
#include "ui/AccountPageWidgets.h"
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
class CDataConfig;
class QVBoxLayout;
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
    IAccountPages& Pages() override { return stored_; }
    void ShowFirstUseSettings(AccountSettings& settings) override;
    void OfferLogin() override;
    void TellScanStoppedByItself(const std::string& status) override;

    // The controls, for the main window and the tests; asking for one builds
    // the panel's widgets.
    QPushButton* StartButton() { return Built(start_); }
    QPushButton* StopButton() { return Built(stop_); }
    QCheckBox* AutoConnectBox() { return Built(auto_connect_); }
    QLabel* ClearLogLink() { return Built(clear_log_); }
    QTableView* LogView() { return Built(log_view_); }
    LogFindBar* FindBar() { return Built(find_bar_); }
    CTabSheet* Tabs() { return Built(tabs_); }
    const AccountPageSet& PageSet();
    bool WidgetsBuilt() const { return layout_ != nullptr; }
    // A hidden panel gives its widgets back; the next show builds them again
    // from the state kept, on the tab last chosen.
    void ReleaseWidgets();
    LogListModel& LogModel() const { return *log_model_; }
    // The tab that the pages open on once built.
    void SetStartTab(int index) { start_tab_ = index; }
    // logs/<uin>/ below the program's folder.
    const std::string& LogFolder() const { return log_folder_; }
    // Gold, experience, praise and welcomes, as shown (or as they would be).
    StatsTexts ShownStats() const { return stats_; }

    // The widgets are built before the panel first shows, so that they show with it.
    void setVisible(bool visible) override;

signals:
    // "打开游戏" pressed (UI thread).
    void OpenGameAsked();
    // The text for the account list's status column (UI thread).
    void StatusShown(uint32_t uin, const QString& text);
    // The automation stopped or paused the scan by itself (UI thread).
    void ScanNotice(uint32_t uin, const QString& text);
    // The account's login is no longer valid (UI thread).
    void LoginOffered(uint32_t uin);
    // The user chose another tab (UI thread).
    void TabChosen(uint32_t uin, int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    template <class Widget>
    Widget* Built(Widget* const& widget)
    {
        Build();
        return widget;
    }
    QWidget* BuildButtons();
    QWidget* BuildStats();
    QWidget* BuildLog();
    void BuildPages();
    // The page in view shows what changed; hidden panels stay silent until shown.
    void RefreshPages();
    void ShowCurrentPage();
    void PlaceClearLink();
    void KeepLogAnchor();
    // Ctrl+C and the context menu's "复制" and "打开日志文件夹".
    void AddLogCommands();
    void CopySelectedLog();

    const uint32_t uin_;
    // Calls queued to the UI thread; dropped when the panel went meanwhile.
    UiCalls calls_;
    SettingsPrompt settings_prompt_;

    const CDataConfig& game_data_;
    // For the statistics line's tooltip of the history's sums.
    const std::string data_folder_;
    const IClock& clock_;
    QVBoxLayout* layout_ = nullptr;
    StoredPages stored_;
    CTabSheet* tabs_ = nullptr;
    AccountPageSet pages_;
    std::unique_ptr<AccountPageWidgets> widgets_;
    int start_tab_ = 0;
    QString start_caption_ = QString::fromUtf8("开始扫描");
    bool stop_enabled_ = false;
    StatsTexts stats_;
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

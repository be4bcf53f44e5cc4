/*
 * Builds the main window and carries each account from its login to its logout. A login, whether
 * from the button, an expired account or the last logout, ends in ShowLoginDialog, which either
 * hands a new key to a known account or has AddAccount create a panel, register it and give it a
 * row. The registry owns the panels and knows which one is shown; the list, the stacked pages and
 * the title follow it, so the registry is changed first and the widgets after. LoadStartupData or
 * Attach has to come before any login, because accounts need the shared context and the
 * configuration. Every way out meets in EndWithoutAsking, and ended_ keeps late calls from opening
 * more dialogs.
 */
#include "ui/CVendraDlg.h"

#include "ui/AccountCommands.h"
#include "ui/AppIcon.h"
#include "ui/CAboutDlg.h"
#include "ui/CUpdateDlg.h"
#include "ui/LogFindBar.h"
#include "ui/LogListModel.h"
#include "ui/NoticePage.h"
#include "ui/Prompts.h"
#include "ui/SettingsFlow.h"
#include "ui/WindowNotices.h"
#include "logic/AccountNotices.h"
#include "ui/CTabSheet.h"
#include "ui/ReportList.h"
#include "ui/RunningWindow.h"
#include "ui/UiDispatcher.h"

#include "config/CGameConfig.h"
#include "config/UserFolders.h"
#include "startup/StartupData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>


#include <cstdio>

namespace {

// MakerPage adds no separator between the base address and a path, so the path brings its own
// leading slash.
constexpr const char* kNoticePath = "/vendra/noticef08.html";
// What the commands for the shown account say when none is shown.
constexpr const char* kNoAccountShown = "请先选择要注销的号码。";

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Joins the two texts as they are. An empty path gives the bare base address, which is what the
// update dialog gets.
QUrl MakerPage(const Endpoints& endpoints, const char* path)
{
    return QUrl(QString::fromStdString(endpoints.maker_web.BaseUrl()) + Text(path));
}

} // namespace

// The order matters: BuildLeftColumn creates the account list whose header is restored further
// down, and the clock label exists before the timer that writes to it is started.
CVendraDlg::CVendraDlg(UiDispatcher& dispatcher, QWidget* parent) : QMainWindow(parent), dispatcher_(dispatcher), calls_(dispatcher)
{
    setWindowTitle(QStringLiteral("Kestrune"));
    setWindowIcon(AppIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    BuildMenu();
    auto* central = new QWidget;
    auto* columns = new QHBoxLayout;
    columns->addWidget(BuildLeftColumn());
    panels_area_ = new QStackedWidget;
    // The page shown while no account is keeps the panels' least room; an
    // account's panel asks for more when its controls need it, so that the
    // least size of the window clips none of them.
    auto* noAccount = new QWidget;
    noAccount->setMinimumSize(580, 560);
    // Added first and so at index 0, the page SelectAccount falls back to when the registry finds
    // no panel.
    panels_area_->addWidget(noAccount);
    columns->addWidget(panels_area_, 1);
    run_clock_ = new QLabel(Text("运行时间"));
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(columns, 1);
    layout->addWidget(run_clock_, 0, Qt::AlignHCenter);
    setCentralWidget(central);
    resize(1060, 760);
    // Comes after the default size and column widths, so that they do not overwrite what was
    // remembered.
    memory_.Restore(*this, *accounts_->header());

    // Esc asks to end the program, as the close box does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // Ctrl+F anywhere in the window searches the shown account's log.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        // Shown() is null while no account is shown; the shortcut then does nothing.
        if (CVendraWrapDlg* panel = registry_.Shown())
            panel->FindBar()->Open();
    });
    connect(&run_timer_, &QTimer::timeout, this, &CVendraDlg::RunClockTick);
    run_timer_.start(1000);
    login_timer_.setSingleShot(true);
    // The short single shot lets the click or the logout that asked for a login return first, so
    // the modal dialog opens from the event loop and not inside that handler. A second start
    // within the 10 ms restarts the timer, so two quick clicks open one dialog. A cancel here
    // leaves the program running.
    login_timer_.setInterval(10);
    connect(&login_timer_, &QTimer::timeout, this, [this] { ShowLoginDialog(false); });
}

CVendraDlg::~CVendraDlg()
{
    // The check's thread holds a pointer to this window and posts through calls_, so it is stopped
    // before the members go.
    version_check_.Stop();
    // The panels belong to the registry but are also Qt children of the stacked area. Deleting
    // them here takes them off their parent, which would otherwise delete them as well.
    registry_.Clear();
}

void CVendraDlg::BuildMenu()
{
    QAction* settings = menuBar()->addAction(Text("设置(&S)"));
    connect(settings, &QAction::triggered, this, &CVendraDlg::OpenSettings);
    connect(menuBar()->addAction(Text("通知(&N)")), &QAction::triggered, this, &CVendraDlg::OpenNotifications);
    QMenu* game = menuBar()->addMenu(Text("打开游戏(&O)"));
    connect(game->addAction(Text("【空间】QQ超市")), &QAction::triggered, this,
            [this] { OpenGameWindow(GamePlatform::Qzone); });
    connect(game->addAction(Text("【朋友】QQ超市")), &QAction::triggered, this,
            [this] { OpenGameWindow(GamePlatform::Pengyou); });
    // Where the system menu's entry would be: this platform's window
    // managers keep their own system menus.
    QMenu* all = menuBar()->addMenu(Text("全部号码(&L)"));
    // The panels are gathered when the entry is chosen, not when the menu is built, so accounts
    // that logged in later are included.
    connect(all->addAction(Text("全部开始")), &QAction::triggered, this,
            [this] { ApplyScanCommand(AllPanels(registry_), ScanCommand::Start); });
    connect(all->addAction(Text("全部暂停")), &QAction::triggered, this,
            [this] { ApplyScanCommand(AllPanels(registry_), ScanCommand::Pause); });
    connect(all->addAction(Text("全部停止")), &QAction::triggered, this,
            [this] { ApplyScanCommand(AllPanels(registry_), ScanCommand::Stop); });
    connect(menuBar()->addAction(Text("收益统计(&T)")), &QAction::triggered, this,
            [this] { OpenStatistics(registry_, context_, this); });
    QAction* about = menuBar()->addAction(Text("关于 Vendra(&A)..."));
    connect(about, &QAction::triggered, this, &CVendraDlg::ShowAbout);
}

QWidget* CVendraDlg::BuildLeftColumn()
{
    auto* column = new QWidget;
    column->setFixedWidth(260);
    accounts_ = new QTreeWidget;
    accounts_->setColumnCount(2);
    accounts_->setHeaderLabels({Text("已登录QQ号"), Text("状态")});
    accounts_->setRootIsDecorated(false);
    accounts_->setSelectionBehavior(QAbstractItemView::SelectRows);
    accounts_->setTabKeyNavigation(false);
    accounts_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting on, a row takes its place when it is added and can move when its text changes.
    // Row positions are therefore no lasting key, and lookups go by the number stored under
    // Qt::UserRole.
    accounts_->setSortingEnabled(true);
    accounts_->sortByColumn(0, Qt::AscendingOrder);
    accounts_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(accounts_, &QWidget::customContextMenuRequested, this, &CVendraDlg::ShowAccountMenu);
    accounts_->header()->setSectionsMovable(true);
    accounts_->header()->setStretchLastSection(false);
    const QFontMetrics metrics = accounts_->header()->fontMetrics();
    // Measured in the header's own font, so the titles fit at any font size. The status column
    // gets much more extra room because its texts are longer than its title.
    accounts_->setColumnWidth(0, metrics.horizontalAdvance(Text("已登录QQ号")) + 20);
    accounts_->setColumnWidth(1, metrics.horizontalAdvance(Text("状态")) + 140);
    // This signal also comes when code changes the selection, not just on clicks, which is why the
    // functions that rebuild or extend the list block the list's signals.
    connect(accounts_, &QTreeWidget::itemSelectionChanged, this, &CVendraDlg::OnAccountClicked);

    login_ = new QPushButton(Text("号码登录"));
    logout_ = new QPushButton(Text("注销号码"));
    settings_ = new QPushButton(Text("设  置"));
    connect(login_, &QPushButton::clicked, this, [this] { login_timer_.start(); });
    connect(logout_, &QPushButton::clicked, this, &CVendraDlg::LogoutAccount);
    connect(settings_, &QPushButton::clicked, this, &CVendraDlg::OpenSettings);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {login_, logout_, settings_})
        buttons->addWidget(button);

    // The area gets its layout now although it is still empty, because ShowNotice adds the page
    // through layout(), which would be null without it.
    notice_area_ = new QWidget;
    (new QVBoxLayout(notice_area_))->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(accounts_, 1);
    layout->addWidget(new QLabel(Text("↑可登录多个号,点击列表可切换显示")));
    layout->addLayout(buttons);
    layout->addWidget(notice_area_, 1);
    return column;
}

int CVendraDlg::LoadStartupData(StartupData& startup, const StartupOptions& options)
{
    std::string error;
    if (startup.Load(options, error) != 0) {
        std::fprintf(stderr, "vendra: %s\n", error.c_str());
        // Set before any message box, so that closing the window from here on asks no question and
        // stores no window layout.
        ended_ = true;
        // A second program is no broken file: the first one's window comes
        // forward, or where that one does not answer, the user is told.
        if (error == InstanceLock::kAlreadyRunning) {
            if (RunningWindow::Knock(QString::fromStdString(startup.Folders().DataFolder())))
                return 1;
            Prompts::Warn(this, Text(Prompts::kTitle), Text(InstanceLock::kAlreadyRunning));
            return -1;
        }
        Prompts::Error(this, Text(Prompts::kTitle), Text("加载配置文件失败，可能是配置文件被破坏，请到官网重新下载再试！"));
        // Loading failed, so there are no endpoints in force to rely on; a default Endpoints
        // supplies the address instead.
        QDesktopServices::openUrl(MakerPage(Endpoints{}, VersionInfo::kDownloadPath));
        return -1;
    }
    Attach(startup.Accounts(), startup.Config(), MakerPage(startup.EndpointsInForce(), kNoticePath));
    // OnUpdateRequest passes this address to the update dialog, so a version check belongs after a
    // successful load.
    update_notes_ = MakerPage(startup.EndpointsInForce(), VersionInfo::kNotesPath);
    return 0;
}

void CVendraDlg::Attach(const AccountContext& context, CGameConfig& config, const QUrl& notice)
{
    // A copy, because the pump, the notice sink and the alarm time are filled in below for this
    // window. AddAccount builds its panels with it. The configuration is kept by address and must
    // outlive the window's use of it.
    context_ = context;
    // Waits for a scan keep its calls coming; a click meanwhile waits too,
    // so that no command runs in the middle of another.
    context_.pump = [this] {
        dispatcher_.DrainNow();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    config_ = &config;
    if (context.scheduler != nullptr && context.clock != nullptr) {
        notices_ = std::make_unique<WindowNotices>(config, *context.scheduler, *context.clock);
        // tray_ may still be null here. AddTrayIcon sets it again when the icon is made after
        // Attach, so either order connects the two.
        notices_->Desktop().SetTray(tray_);
        connect(notices_.get(), &WindowNotices::ShowAccount, this, [this](uint32_t uin) {
            // Brings the window forward the way a click on the tray icon does. The number 0 stands
            // for no particular account and leaves the shown one as it is.
            OnTrayActivated(QSystemTrayIcon::Trigger);
            if (uin != 0)
                SelectAccount(uin);
        });
        context_.notices = notices_->Sink();
        // Widened to 64 bits before the multiplication, which would overflow 32 bits above 35791
        // minutes. Five minutes give 300000 ms.
        context_.reconnect_alarm_ms = int64_t{config.notify.reconnect_alarm_minutes} * 60'000;
    }
    if (notice.isValid())
        ShowNotice(notice);
}

void CVendraDlg::OpenNotifications()
{
    // There are no notices before Attach, or when the context came without a scheduler or a clock;
    // the menu entry then does nothing.
    if (notices_)
        notices_->OpenDialog(this);
}

void CVendraDlg::ShowNotice(const QUrl& url)
{
    notice_area_->layout()->addWidget(MakeNoticePage(url, notice_area_));
}

void CVendraDlg::StartVersionCheck()
{
    // Copied on the window's thread, so that the worker never reads context_.
    const Endpoint maker = context_.endpoints.maker_web;
    version_check_.Start([this, maker](const std::atomic<bool>& cancel) {
        VersionInfo info;
        if (info.Fetch(maker, &cancel) != 0 || !info.OffersUpdate())
            return;
        // Widgets may be touched only on the window's thread, so the answer is posted there, with
        // its own copy of info because the worker's ends with this function. A failed fetch or no
        // newer version ends silently above.
        calls_.Post([this, info] { OnUpdateRequest(1, info); });
    });
}

void CVendraDlg::OnUpdateRequest(int first, const VersionInfo& info)
{
    // The request was posted from another thread and can arrive after the end has begun; no dialog
    // may open then.
    if (first != 1 || ended_)
        return;
    TellNotice(context_.notices, NoticeKind::UpdateOffered, 0, std::to_string(info.version));
    const Endpoints& endpoints = context_.endpoints;
    CUpdateDlg dialog(MakerPage(endpoints, ""), update_notes_, endpoints.update_key,
                      UserFolders::Current().UpdateFolder(), this);
    dialog.update_url = info.update_url;
    dialog.expected_size = info.update_size;
    connect(&dialog, &CUpdateDlg::Installed, this, &CVendraDlg::EndWithoutAsking);
    const int result = dialog.exec();
    // The dialog runs its own event loop, in which Installed or a stop may already have ended the
    // program, so ended_ is read again. A refused update with force 1 ends the program; with any
    // other value the work goes on.
    if (!ended_ && result != QDialog::Accepted && info.force == 1)
        EndWithoutAsking();
}

void CVendraDlg::ShowLoginDialog(bool closeOnCancel, uint32_t preset)
{
    // A new login of a playing number would take its login key away, so
    // the dialog refuses it before asking the login servers anything.
    LoginRequest request{preset, [this](uint32_t uin) {
                             CVendraWrapDlg* panel = registry_.Find(uin);
                             return panel != nullptr && !panel->Runner().LoginExpired();
                         }};
    std::optional<LoginOutcome> outcome;
    // A prompt that was set takes the dialog's place. With neither a prompt nor a configuration
    // the outcome stays empty and counts as a cancel.
    if (login_prompt_)
        outcome = login_prompt_(request);
    else if (config_ != nullptr) {
        CLoginDlg dialog(context_.endpoints, *config_, this, preset, request.in_use);
        dialog.SetNotices(context_.notices);
        outcome = dialog.Run();
    }
    if (!outcome) {
        if (closeOnCancel)
            EndWithoutAsking();
        return;
    }
    // A number that already has a panel keeps it and at most gets a new key; any other number gets
    // a new panel.
    if (registry_.Contains(outcome->uin))
        return AcceptRelogin(*outcome);
    CVendraWrapDlg* panel = AddAccount(outcome->uin, outcome->skey);
    if (panel == nullptr)
        return;
    TellSaveFailure(*panel);
    AfterLogin(*panel, outcome->start_scan);
}

void CVendraDlg::AcceptRelogin(const LoginOutcome& outcome)
{
    // Not tested for null: the caller has just found the number in the registry.
    CVendraWrapDlg* panel = registry_.Find(outcome.uin);
    // The same test as the request's in_use, made again here because a prompt set in place of the
    // dialog need not ask it.
    if (!panel->Runner().LoginExpired()) {
        Prompts::Warn(this, Text(Prompts::kTitle), Text("该号码已经登录"));
        return;
    }
    panel->Runner().Relogin(outcome.skey);
    TellSaveFailure(*panel);
    SelectAccount(outcome.uin);
    AfterLogin(*panel, outcome.start_scan);
}

void CVendraDlg::AfterLogin(CVendraWrapDlg& panel, bool startScan)
{
    // Goes through the button, so an automatic start takes the same path as a pressed one. Qt
    // ignores click() on a disabled button.
    if (startScan)
        panel.StartButton()->click();
    else
        panel.Runner().AppendLog("请点击【开始扫描】按钮，开始工作！");
}

void CVendraDlg::OfferLogin(uint32_t uin)
{
    // Another dialog is open: the account list and the status say it, and
    // "号码登录" logs the number in again.
    if (ended_ || QApplication::activeModalWidget() != nullptr || !registry_.Contains(uin))
        return;
    // The number goes along as the preset. Its login has expired, so in_use lets it through, and a
    // successful login ends in AcceptRelogin instead of a second panel.
    if (Prompts::Ask(this, Text(Prompts::kTitle),
                     Text("号码<%1>的登录已失效，需要重新登录才能继续扫描。\n现在重新登录吗？").arg(uin)))
        ShowLoginDialog(false, uin);
}

void CVendraDlg::TellSaveFailure(CVendraWrapDlg& panel)
{
    // The login saved config.xml; the account it was for shows a failure.
    if (config_ == nullptr)
        return;
    // An empty text means there is nothing to tell.
    if (const std::string failure = config_->TakeSaveFailure(); !failure.empty())
        panel.Runner().ReportProblem(CGameConfig::kSaveFailedText + failure, NoticeKind::ConfigUnwritable, failure);
}

CVendraWrapDlg* CVendraDlg::AddAccount(uint32_t uin, const std::string& skey)
{
    // Null tells the caller that nothing was added: the number is too low for an account, is
    // already logged in, or Attach has not supplied the configuration.
    if (uin <= AccountRegistry::kMaxNonAccount || registry_.Contains(uin) || config_ == nullptr)
        return nullptr;
    auto panel = std::make_unique<CVendraWrapDlg>(context_, uin, skey, config_->GetSettings(uin), dispatcher_);
    // Moving the unique_ptr into the registry below does not move the panel, so this pointer and
    // the connections made with it stay good.
    CVendraWrapDlg* added = panel.get();
    connect(added, &CVendraWrapDlg::StatusShown, this, &CVendraDlg::SetAccountStatus);
    connect(added, &CVendraWrapDlg::ScanNotice, this, &CVendraDlg::ShowScanNotice);
    connect(added, &CVendraWrapDlg::LoginOffered, this, &CVendraDlg::OfferLogin);
    // The shown account is the one whose button was pressed.
    connect(added, &CVendraWrapDlg::OpenGameAsked, this, [this] { OpenGameWindow(GamePlatform::Qzone); });
    // The first-use question edits the account that asks, whichever is shown.
    added->SetSettingsPrompt([this, added](AccountSettings& settings) {
        RunSettingsDialog(*config_, *added, registry_, settings, this);
    });
    // An account seen before opens on the tab last chosen for it.
    added->SetStartTab(memory_.Tab(uin));
    connect(added, &CVendraWrapDlg::TabChosen, this, [this](uint32_t chosen, int index) { memory_.SetTab(chosen, index); });
    panels_area_->addWidget(added);
    // Registered before the first status is set and the panel selected, since both look the
    // account up in the registry. The row does not exist yet at that status; AddAccountRow reads
    // the text from the runner afterwards.
    registry_.Add(std::move(panel));
    added->Runner().SetStatus("登录成功,请点击<开始扫描>");
    SelectAccount(uin);
    // One row more rather than the list made again: a thousand logins
    // would otherwise build half a million rows.
    const QSignalBlocker quiet(accounts_);
    // Only the new account is to be selected. The blocked signals keep OnAccountClicked from
    // reacting to the half-changed list.
    accounts_->clearSelection();
    AddAccountRow(uin, *added);
    return added;
}

void CVendraDlg::SelectAccount(uint32_t uin)
{
    // Makes the number the registry's current one, which AddAccountRow compares against to pick
    // the selected row; callers therefore select before they add or rebuild rows.
    CVendraWrapDlg* panel = registry_.Select(uin);
    panels_area_->setCurrentIndex(panel != nullptr ? panels_area_->indexOf(panel) : 0);
    setWindowTitle(uin > AccountRegistry::kMaxNonAccount
                       ? QStringLiteral("%1 - %2").arg(uin).arg(Text(kProductText))
                       : Text(kProductText));
}

void CVendraDlg::RefreshAccountList()
{
    // Clearing and refilling would otherwise report selection changes and switch the shown account
    // midway. Rows selected besides the shown account's lose their selection here.
    const QSignalBlocker quiet(accounts_);
    accounts_->clear();
    for (const auto& [uin, panel] : registry_.Panels())
        AddAccountRow(uin, *panel);
}

void CVendraDlg::AddAccountRow(uint32_t uin, const CVendraWrapDlg& panel)
{
    auto* row = new QTreeWidgetItem;
    // A number, so that the column sorts by value.
    row->setData(0, Qt::DisplayRole, uin);
    // The display value is for showing and sorting; this copy is the one the row lookups read.
    row->setData(0, Qt::UserRole, uin);
    // Has to come before setSelected, which does nothing for an item that is in no tree.
    accounts_->addTopLevelItem(row);
    ShowRowLook(*row, uin, QString::fromStdString(panel.Runner().Status()));
    // The shown account stays the selected row, so that the list and the
    // panel beside it never disagree.
    row->setSelected(uin == registry_.CurrentUin());
}

void CVendraDlg::SetAccountStatus(uint32_t uin, const QString& text)
{
    for (int i = 0; i < accounts_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = accounts_->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toUInt() == uin) {
            ShowRowLook(*row, uin, text);
            // The row may just have moved if the list is sorted by status, so the walk by index
            // must not continue. A number without a row changes nothing in the list.
            break;
        }
    }
    RefreshTrayTip();
}

void CVendraDlg::ShowRowLook(QTreeWidgetItem& row, uint32_t uin, const QString& status)
{
    row.setText(1, status);
    const CVendraWrapDlg* panel = registry_.Find(uin);
    // Without a panel there is no scan or log to show, so just the text is set.
    if (panel == nullptr)
        return;
    // ShowScanNotice sets this mark. It is taken away before the icon is chosen, so that a scan
    // that works again at once loses the look of one that stopped by itself.
    if (status == Text("正在工作"))
        stopped_by_itself_.erase(uin);
    row.setIcon(1, LookIcon(LookOf(*panel, status, stopped_by_itself_.count(uin) != 0)));
    const LogLines& lines = panel->LogModel().Lines();
    // Also keeps Count() - 1 below from wrapping round. With three lines the tip shows the one at
    // index 2.
    if (lines.Count() == 0) {
        row.setToolTip(1, status);
        return;
    }
    const std::string_view last = lines.Line(lines.Count() - 1);
    // A string_view need not end in a zero byte, so the length is passed along.
    row.setToolTip(1, QString::fromUtf8(last.data(), static_cast<qsizetype>(last.size())));
}

std::vector<CVendraWrapDlg*> CVendraDlg::SelectedPanels() const
{
    std::vector<CVendraWrapDlg*> panels;
    for (int i = 0; i < accounts_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = accounts_->topLevelItem(i);
        if (row->isSelected())
            if (CVendraWrapDlg* panel = registry_.Find(row->data(0, Qt::UserRole).toUInt()); panel != nullptr)
                panels.push_back(panel);
    }
    return panels;
}

void CVendraDlg::ShowAccountMenu(const QPoint& at)
{
    // A right click below the last row opens no menu.
    if (accounts_->itemAt(at) == nullptr)
        return;
    QMenu menu(this);
    // Makes one handler for each command. The inner function copies the command, because the
    // parameter is gone by the time the entry is chosen.
    const auto onSelected = [this](ScanCommand command) {
        return [this, command] { ApplyScanCommand(SelectedPanels(), command); };
    };
    connect(menu.addAction(Text("开始扫描")), &QAction::triggered, this, onSelected(ScanCommand::Start));
    connect(menu.addAction(Text("暂停扫描")), &QAction::triggered, this, onSelected(ScanCommand::Pause));
    connect(menu.addAction(Text("停止扫描")), &QAction::triggered, this, onSelected(ScanCommand::Stop));
    menu.addSeparator();
    // One account's windows: the shown one, which the click selected.
    connect(menu.addAction(Text("设置")), &QAction::triggered, this, &CVendraDlg::OpenSettings);
    connect(menu.addAction(Text("打开游戏")), &QAction::triggered, this,
            [this] { OpenGameWindow(GamePlatform::Qzone); });
    connect(menu.addAction(Text("收益统计")), &QAction::triggered, this,
            [this] { OpenStatistics(registry_, context_, this); });
    menu.addSeparator();
    connect(menu.addAction(Text("注销号码")), &QAction::triggered, this, [this] {
        // Numbers and not panel pointers, since each logout removes a panel and each question runs
        // an event loop in which others could go.
        std::vector<uint32_t> uins;
        for (CVendraWrapDlg* panel : SelectedPanels())
            uins.push_back(panel->Uin());
        LogoutAccounts(uins);
    });
    connect(menu.addAction(Text("打开日志文件夹")), &QAction::triggered, this, [this] {
        for (CVendraWrapDlg* panel : SelectedPanels())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(panel->LogFolder())));
    });
    // The position arrives in the coordinates of the list's viewport, not of the list with its
    // header.
    menu.exec(accounts_->viewport()->mapToGlobal(at));
}

void CVendraDlg::OnAccountClicked()
{
    // The row clicked last is the current one; the shown account's row may
    // still be selected beside it.
    QTreeWidgetItem* row = accounts_->currentItem();
    // A Ctrl+click that deselects a row still leaves it the current one. The first row still
    // selected is shown instead; with none, the shown account stays.
    if (row == nullptr || !row->isSelected()) {
        const QList<QTreeWidgetItem*> selected = accounts_->selectedItems();
        row = selected.isEmpty() ? nullptr : selected.front();
    }
    if (row != nullptr)
        SelectAccount(row->data(0, Qt::UserRole).toUInt());
}

void CVendraDlg::LogoutAccount()
{
    CVendraWrapDlg* panel = registry_.Shown();
    if (panel == nullptr || panel->Uin() <= AccountRegistry::kMaxNonAccount) {
        Prompts::Warn(this, Text(Prompts::kTitle), Text(kNoAccountShown));
        return;
    }
    LogoutAccounts({panel->Uin()});
}

void CVendraDlg::LogoutAccounts(const std::vector<uint32_t>& uins)
{
    bool removed = false;
    for (const uint32_t uin : uins) {
        // A number that has gone in the meantime is skipped without a question, and a refusal
        // keeps just that account: the rest are still asked about.
        if (!registry_.Contains(uin) ||
            !Prompts::Ask(this, Text(Prompts::kTitle), Text("您确定要注销号码<%1>吗？").arg(uin)))
            continue;
        SetAccountStatus(uin, Text("正在停止工作..."));
        registry_.Remove(uin);
        stopped_by_itself_.erase(uin);
        removed = true;
    }
    if (!removed)
        return;
    // The shown account stays unless it went; with none left the title no
    // longer names the account that went.
    SelectAccount(registry_.Contains(registry_.CurrentUin()) ? registry_.CurrentUin() : registry_.Smallest());
    // After the selection above, because the rebuilt rows take their selected state from the
    // registry's current number.
    RefreshAccountList();
    RefreshTrayTip();
    // With nobody left the login dialog opens by itself; cancelling it does not end the program.
    if (registry_.Empty())
        login_timer_.start();
}

void CVendraDlg::OpenSettings()
{
    CVendraWrapDlg* panel = registry_.Shown();
    if (panel == nullptr || panel->Uin() <= AccountRegistry::kMaxNonAccount || config_ == nullptr) {
        Prompts::Warn(this, Text(Prompts::kTitle), Text(kNoAccountShown));
        return;
    }
    // The dialog edits a copy, so a cancel leaves the running account's settings untouched.
    AccountSettings settings = panel->Runner().Settings();
    if (RunSettingsDialog(*config_, *panel, registry_, settings, this))
        panel->Runner().ApplySettings(settings);
}

// The member hides the free function of the same name, hence the leading :: in the call.
// game_window_, when set, receives the game's address in place of a window.
void CVendraDlg::OpenGameWindow(GamePlatform platform)
{
    CVendraWrapDlg* panel = registry_.Shown();
    if (panel == nullptr || panel->Uin() <= AccountRegistry::kMaxNonAccount) {
        Prompts::Warn(this, Text(Prompts::kTitle), Text(kNoAccountShown));
        return;
    }
    ::OpenGameWindow(*panel, context_.endpoints, platform, this, game_window_);
}

void CVendraDlg::ShowAbout()
{
    const UserFolders& user = UserFolders::Current();
    // Relative paths are completed from the current directory, so that the user can find the
    // files; absolute ones stay as they are.
    const auto shown = [](const std::string& path) { return QDir::current().absoluteFilePath(QString::fromStdString(path)); };
    const AboutFolders folders{shown(user.ConfigFile()), shown(user.LogFolder()), shown(user.HistoryFile()),
                               QString::fromStdString(user.KeyFile())};
    CAboutDlg(folders, this).exec();
}

void CVendraDlg::RunClockTick()
{
    // Counts the ticks of run_timer_ and not the time of day, so changing the system clock does
    // not disturb it.
    run_clock_->setText(Text("运行时间 ") + ClockText(run_seconds_));
    ++run_seconds_;
}

void CVendraDlg::EndWithoutAsking()
{
    // This function can run more than once, for example when a close follows a stop. Only the
    // first run stores the layout, and a failed start, which sets ended_ beforehand, stores none.
    if (!ended_)
        memory_.Save(*this, *accounts_->header());
    // Set before the registry is emptied, because events can be handled while scans are waited
    // for; an update request or a login offer arriving then has to find it set.
    ended_ = true;
    version_check_.RequestStop();
    registry_.Clear();
    if (tray_ != nullptr)
        tray_->hide();
    // Qt ignores this while no event loop runs, so code that starts the program has to look at
    // Ended() as well before entering the loop.
    QCoreApplication::exit(0);
}

void CVendraDlg::closeEvent(QCloseEvent* event)
{
    // Esc, the close box and the tray's exit entry all come through here and share one question.
    // Once ended_ is set the window closes without asking; a refusal keeps it open and changes
    // nothing.
    if (!ended_ && !Prompts::Ask(this, Text(Prompts::kTitle), Text("您确定要退出吗？"))) {
        event->ignore();
        return;
    }
    event->accept();
    EndWithoutAsking();
}

/*
 * Gives one account's runner a view that works with or without widgets. Calls from the runner are
 * posted to the UI thread, where captions and statistics are stored first and then copied to the
 * widgets if these exist. Page data goes another way: it is written to stored_, whose watcher
 * posts RefreshPages, and that brings just the tab in view up to date. Build creates the widgets
 * from the stored state when the panel is shown or a control is asked for, and ReleaseWidgets
 * drops them again while it is hidden.
 */
#include "ui/CVendraWrapDlg.h"

#include "ui/CBagDlg.h"
#include "ui/CBossDlg.h"
#include "ui/CEventDlg.h"
#include "ui/CShelfQueueDlg.h"
#include "ui/CTabSheet.h"
#include "ui/CUserListDlg.h"
#include "ui/CVendraUserDlg.h"
#include "ui/HistoryTip.h"
#include "ui/LogFindBar.h"
#include "ui/LogListModel.h"
#include "ui/UiDispatcher.h"

#include "logic/CAccountRunner.h"

#include <MsePacket.pb.h>

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// The blanks must stay wide enough for the link text below. PlaceClearLink measures the part
// before them from its own copy of the text, so a change to the start of this title is needed
// there too.
constexpr const char* kLogBoxTitle = "操作日志[                      ]";
constexpr const char* kClearLogText = "清空日志";

QLabel* PlainLabel(const std::string& text)
{
    auto* label = new QLabel(QString::fromStdString(text));
    // Keeps Qt from reading markup into a text that happens to contain tags.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CVendraWrapDlg::CVendraWrapDlg(const AccountContext& context, uint32_t uin, const std::string& skey,
                               const AccountSettings& settings, UiDispatcher& dispatcher, QWidget* parent)
    : QWidget(parent), uin_(uin), calls_(dispatcher), game_data_(*context.game_data), data_folder_(context.work_dir),
      clock_(*context.clock),
      stored_(static_cast<size_t>(CEventDlg::kMaxRows)), stats_(CAccountRunner::InitialStats())
{
    log_folder_ = (std::filesystem::path(context.work_dir) / "logs" / std::to_string(uin)).string();
    log_model_ = new LogListModel(this);
    // Until the panel was first shown, no view listens to the model.
    connect(&dispatcher, &UiDispatcher::Drained, log_model_, &LogListModel::Flush);
    // The watcher does no more than queue: RefreshPages touches widgets and so has to run on the
    // UI thread.
    stored_.SetWatcher([this] { calls_.Post([this] { RefreshPages(); }); });

    // Created after the log model and the watcher, because it receives this panel as its view and
    // its calls end up in both.
    runner_ = std::make_unique<CAccountRunner>(context, uin, skey, settings, *this);
    runner_->AppendLog("欢迎使用");
}

CVendraWrapDlg::~CVendraWrapDlg()
{
    // Ends the runner while the model, the store and the call queue that its threads use are still
    // alive.
    runner_.reset();
}

void CVendraWrapDlg::Build()
{
    // layout_ doubles as the mark that the widgets exist; WidgetsBuilt, RefreshPages and
    // ReleaseWidgets test it as well.
    if (layout_ != nullptr)
        return;
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(BuildButtons());
    QWidget* stats = BuildStats();
    new HistoryTip(*stats, data_folder_, clock_, uin_);
    layout_->addWidget(stats);
    // The log has stretch 2 and the tabs 3, so of 500 spare pixels the log gets about 200 and the
    // tabs 300; the buttons and statistics get none.
    layout_->addWidget(BuildLog(), 2);
    BuildPages();
    auto_connect_->setChecked(runner_->Settings().auto_connect != 0);
    // Listens to clicked, which a setChecked from code does not emit, so loading the stored
    // setting above is not reported back as a user's choice.
    connect(auto_connect_, &QCheckBox::clicked, this, [this](bool on) { runner_->SetAutoConnect(on); });
}

void CVendraWrapDlg::BuildPages()
{
    tabs_ = new CTabSheet(this);
    pages_.user = new CVendraUserDlg(game_data_, [this](int index) { return runner_->StoredScene(index); });
    pages_.boss = new CBossDlg(game_data_);
    pages_.bag = new CBagDlg(game_data_);
    pages_.friends = new CUserListDlg;
    pages_.events = new CEventDlg;
    pages_.queue = new CShelfQueueDlg;
    // The tabs must be added in the order of StoredPages::Page, because ShowCurrentPage casts the
    // tab index straight to that type.
    tabs_->AddPage(pages_.user, QString::fromUtf8("我的超市"));
    tabs_->AddPage(pages_.boss, QString::fromUtf8("大亨"));
    tabs_->AddPage(pages_.bag, QString::fromUtf8("仓库"));
    tabs_->AddPage(pages_.friends, QString::fromUtf8("好友列表"));
    tabs_->AddPage(pages_.events, QString::fromUtf8("事件列表"));
    tabs_->AddPage(pages_.queue, QString::fromUtf8("升级队列"));
    // Must exist before the first ShowCurrentPage, which dereferences it.
    widgets_ = std::make_unique<AccountPageWidgets>(pages_);
    // Set before the connection below, so that restoring the tab neither fills a page nor emits
    // TabChosen.
    tabs_->setCurrentIndex(start_tab_);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        ShowCurrentPage();
        emit TabChosen(uin_, index);
    });
    // Inserted at index 0, so the tabs stand above the buttons although they are built last.
    layout_->insertWidget(0, tabs_, 3);
}

void CVendraWrapDlg::ReleaseWidgets()
{
    if (layout_ == nullptr || isVisible())
        return;
    start_tab_ = tabs_->currentIndex();
    // The find bar's marks go with the bar.
    log_model_->SetHighlight(QString());
    // Takes direct children only: each one deletes its own descendants, so a recursive list would
    // hold dangling pointers. The log model is a child but no widget, and so survives with its
    // lines.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // A widget accepts no second layout, so the old one has to go before Build can install
    // another.
    delete layout_;
    layout_ = nullptr;
    widgets_.reset();
    pages_ = {};
    tabs_ = nullptr;
    // Calls already queued may still run after this; they test these pointers for null before
    // touching a widget.
    start_ = stop_ = game_ = nullptr;
    auto_connect_ = nullptr;
    gold_ = exp_ = praise_ = welcome_ = clear_log_ = nullptr;
    log_box_ = nullptr;
    log_view_ = nullptr;
    find_bar_ = nullptr;
    // The next view opens at its top, where an anchor of 0 means "do not hold the position".
    log_anchor_ = 0;
    // The next page widgets start empty, so every page has to count as changed or ShowChanged
    // would leave them blank.
    stored_.ChangeAll();
}

const AccountPageSet& CVendraWrapDlg::PageSet()
{
    // Unlike the accessors that go through Built, this also fills the tab in view, even while the
    // panel is hidden. The other tabs may lag behind until they are chosen.
    Build();
    ShowCurrentPage();
    return pages_;
}

void CVendraWrapDlg::RefreshPages()
{
    // Unarmed, a hidden panel hears of no change until it is shown again.
    if (layout_ == nullptr || !isVisible())
        return;
    // Armed before the page is read, so that a change arriving during the update raises another
    // refresh instead of being missed.
    stored_.Rearm();
    ShowCurrentPage();
}

void CVendraWrapDlg::ShowCurrentPage()
{
    // The index is -1 when there is no tab, and a tab at or past kPageCount has no stored page;
    // both are left alone.
    const int index = tabs_->currentIndex();
    if (index >= 0 && index < StoredPages::kPageCount)
        stored_.ShowChanged(static_cast<StoredPages::Page>(index), *widgets_);
}

QWidget* CVendraWrapDlg::BuildButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caption and the stop button's state come from the stored values, since the runner may
    // have changed them before any button existed.
    start_ = new QPushButton(start_caption_);
    stop_ = new QPushButton(QString::fromUtf8("停止扫描"));
    stop_->setEnabled(stop_enabled_);
    game_ = new QPushButton(QString::fromUtf8("打开游戏"));
    connect(game_, &QPushButton::clicked, this, &CVendraWrapDlg::OpenGameAsked);
    auto_connect_ = new QCheckBox(QString::fromUtf8("断线自动重连"));
    for (QWidget* control : {static_cast<QWidget*>(start_), static_cast<QWidget*>(stop_), static_cast<QWidget*>(game_),
                             static_cast<QWidget*>(auto_connect_)})
        layout->addWidget(control);
    layout->addStretch(1);
    connect(start_, &QPushButton::clicked, this, [this] { runner_->ToggleScan(); });
    connect(stop_, &QPushButton::clicked, this, &CVendraWrapDlg::StopScan);
    return row;
}

QWidget* CVendraWrapDlg::BuildStats()
{
    auto* box = new QGroupBox(QString::fromUtf8("数据统计"));
    auto* layout = new QHBoxLayout(box);
    gold_ = PlainLabel(stats_.gold);
    exp_ = PlainLabel(stats_.exp);
    praise_ = PlainLabel(stats_.praise);
    welcome_ = PlainLabel(stats_.welcome);
    for (QLabel* label : {gold_, exp_, praise_, welcome_})
        layout->addWidget(label, 1);
    return box;
}

QWidget* CVendraWrapDlg::BuildLog()
{
    log_box_ = new QGroupBox(QString::fromUtf8(kLogBoxTitle));
    // A child of the box that is in no layout; PlaceClearLink positions it over the title.
    clear_log_ = new QLabel(QStringLiteral("<a href=\"clear\">%1</a>").arg(QString::fromUtf8(kClearLogText)), log_box_);
    clear_log_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    clear_log_->setCursor(Qt::PointingHandCursor);
    connect(clear_log_, &QLabel::linkActivated, log_model_, &LogListModel::Clear);
    // A table of one column whose rows all have the header's fixed height:
    // the view then places a row by arithmetic, so that a list of a million
    // lines costs no more to update than a short one (a list view would lay
    // every row out again on each insertion).
    log_view_ = new QTableView;
    log_view_->setModel(log_model_);
    log_view_->horizontalHeader()->hide();
    log_view_->horizontalHeader()->setStretchLastSection(true);
    log_view_->verticalHeader()->hide();
    log_view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the font's height plus 2 pixels. KeepLogAnchor reads this size back when the
    // view scrolls by pixels.
    log_view_->verticalHeader()->setDefaultSectionSize(log_view_->fontMetrics().height() + 2);
    log_view_->setShowGrid(false);
    log_view_->setWordWrap(false);
    log_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    log_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the Tab key leave the list instead of walking through its rows.
    log_view_->setTabKeyNavigation(false);
    log_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    find_bar_ = new LogFindBar(*log_view_, *log_model_, log_box_);
    auto* layout = new QVBoxLayout(log_box_);
    layout->addWidget(log_view_);
    layout->addWidget(find_bar_);
    KeepLogAnchor();
    AddLogCommands();
    return log_box_;
}

void CVendraWrapDlg::KeepLogAnchor()
{
    // New lines arrive at the top. A reader who scrolled down to older lines
    // keeps them under the eye; one at the top sees the newest come in.
    connect(log_model_, &QAbstractItemModel::rowsAboutToBeInserted, log_view_,
            [this] { log_anchor_ = log_view_->verticalScrollBar()->value(); });
    // Adds the height of the new lines to the position saved before the insertion. With 3 lines
    // inserted, item 40 becomes 43; in pixel mode with rows of 18, 360 becomes 414. The view is
    // the context of both connections, so they end with it while the model lives on.
    connect(log_model_, &QAbstractItemModel::rowsInserted, log_view_, [this](const QModelIndex&, int first, int last) {
        if (log_anchor_ == 0)
            return;
        // Rows are all of one height, so the lines above move by arithmetic.
        const int step = log_view_->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                             ? 1
                             : log_view_->verticalHeader()->defaultSectionSize();
        log_view_->verticalScrollBar()->setValue(log_anchor_ + (last - first + 1) * step);
    });
}

void CVendraWrapDlg::AddLogCommands()
{
    auto* copy = new QAction(QString::fromUtf8("复制"), log_view_);
    copy->setShortcut(QKeySequence::Copy);
    // Ctrl+C copies log lines only while the list itself has the focus, which leaves the key to
    // the other input fields.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &CVendraWrapDlg::CopySelectedLog);
    auto* folder = new QAction(QString::fromUtf8("打开日志文件夹"), log_view_);
    connect(folder, &QAction::triggered, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(log_folder_)));
    });
    log_view_->addAction(copy);
    log_view_->addAction(folder);
    // This policy makes the menu out of the view's own actions, so the two added above need no
    // menu code.
    log_view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    log_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CVendraWrapDlg::CopySelectedLog()
{
    QModelIndexList rows = log_view_->selectionModel()->selectedRows();
    // The selection's order need not be that of the rows, so sorting makes the copied text read
    // from top to bottom as on screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& row : rows)
        lines << row.data(Qt::DisplayRole).toString();
    // With nothing selected the clipboard keeps its content.
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void CVendraWrapDlg::PlaceClearLink()
{
    // The link sits in the blanks that the frame's title leaves for it.
    QStyleOptionGroupBox option;
    // The option is filled by hand because the group box's own method for it is protected. The
    // style then tells where it draws the title.
    option.initFrom(log_box_);
    option.text = log_box_->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect title = log_box_->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, log_box_);
    // With the title at 8 and a prefix 60 pixels wide, the link starts at 68. Below, a link 16
    // high in a title 20 high moves down by 2.
    const int x = title.left() + log_box_->fontMetrics().horizontalAdvance(QString::fromUtf8("操作日志[ "));
    // No layout sizes the link, so it takes its own size before that height is used for centring.
    clear_log_->adjustSize();
    clear_log_->move(x, title.top() + (title.height() - clear_log_->height()) / 2);
    clear_log_->raise();
}

void CVendraWrapDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive before the widgets are built.
    if (log_box_ != nullptr)
        PlaceClearLink();
}

void CVendraWrapDlg::setVisible(bool visible)
{
    if (visible)
        Build();
    QWidget::setVisible(visible);
}

void CVendraWrapDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PlaceClearLink();
    // RefreshPages left the watcher unarmed while the panel was hidden, so it is armed again
    // before the tab catches up with the changes made meanwhile.
    stored_.Rearm();
    ShowCurrentPage();
}

void CVendraWrapDlg::StopScan()
{
    runner_->StopScan();
}

void CVendraWrapDlg::RequestStop()
{
    runner_->RequestStop();
}

void CVendraWrapDlg::AppendLog(const std::string& line)
{
    // The line is captured by value, because the caller's string may be gone when the closure
    // runs.
    calls_.Post([this, line] { log_model_->Append(line); });
}

void CVendraWrapDlg::ShowStatus(const std::string& text)
{
    calls_.Post([this, text] { emit StatusShown(uin_, QString::fromStdString(text)); });
}

void CVendraWrapDlg::TellScanStoppedByItself(const std::string& status)
{
    calls_.Post([this, status] { emit ScanNotice(uin_, QString::fromStdString(status)); });
}

void CVendraWrapDlg::OfferLogin()
{
    calls_.Post([this] { emit LoginOffered(uin_); });
}

void CVendraWrapDlg::SetStartCaption(const std::string& caption)
{
    calls_.Post([this, caption] {
        // Stored even without a button; BuildButtons starts from this value.
        start_caption_ = QString::fromStdString(caption);
        if (start_ != nullptr)
            start_->setText(start_caption_);
    });
}

void CVendraWrapDlg::EnableStop(bool enabled)
{
    calls_.Post([this, enabled] {
        stop_enabled_ = enabled;
        if (stop_ != nullptr)
            stop_->setEnabled(enabled);
    });
}

void CVendraWrapDlg::ShowStats(const StatsTexts& texts)
{
    calls_.Post([this, texts] {
        stats_ = texts;
        // The four labels are built and released together, so testing one stands for all.
        if (gold_ == nullptr)
            return;
        gold_->setText(QString::fromStdString(texts.gold));
        exp_->setText(QString::fromStdString(texts.exp));
        welcome_->setText(QString::fromStdString(texts.welcome));
        praise_->setText(QString::fromStdString(texts.praise));
    });
}

void CVendraWrapDlg::ShowFirstUseSettings(AccountSettings& settings)
{
    // Capturing by reference works here because the calling thread waits until the UI thread is
    // done. The prompt edits the caller's settings in place; without a prompt they stay as they
    // were.
    calls_.Dispatcher().CallBlocking([&] {
        if (settings_prompt_)
            settings_prompt_(settings);
    });
}

/*
 * Turns a choice of account, dates and period into three bar charts and a table. Each change of a
 * control calls Reload, which copies the choice into a Query and has LoadStatistics read the store
 * away from the UI thread. The answer comes back to Show, which hands the table to the model and
 * the sums to ShowCharts, unless a later query was asked meanwhile. Captions are put on only when
 * the model is displayed, so the export writes the raw names from the same grid.
 */
#include "ui/CStatisticsDlg.h"

#include "ui/DialogFrame.h"
#include "ui/Prompts.h"
#include "ui/UiDispatcher.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

constexpr int kShownDays = 7;
constexpr const char* kDay = "yyyy-MM-dd";

// The table shows the export's columns under the window's own captions; the
// CSV keeps the machine names that scripts read.
const std::map<std::string, const char*>& Captions()
{
    static const std::map<std::string, const char*> captions{
        {"uin", "QQ号码"},           {"start", "开始"},
        {"end", "结束"},             {"ended", "结束方式"},
        {"period", "时段"},          {"rounds", "轮数"},
        {"gold_welcome", "迎宾金币"}, {"gold_tycoon", "大亨金币"},
        {"gold_help", "帮忙金币"},    {"gold_gift", "礼包金币"},
        {"gold_reward", "奖励金币"},  {"exp_welcome", "迎宾经验"},
        {"exp_tycoon", "大亨经验"},   {"exp_help", "帮忙经验"},
        {"exp_gift", "礼包经验"},     {"exp_reward", "奖励经验"},
        {"praise_welcome", "迎宾口碑"}, {"praise_tycoon", "大亨口碑"},
        {"praise_help", "帮忙口碑"},  {"praise_gift", "礼包口碑"},
        {"praise_reward", "奖励口碑"}, {"gold_spent_goods", "进货花费"},
        {"gold_spent_upgrades", "升级花费"}, {"goods_bought", "进货数"},
        {"goods_shelved", "上架数"},  {"welcomes_perfect", "完美迎宾"},
        {"welcomes_imperfect", "不完美迎宾"}, {"tycoons_welcomed", "迎接大亨"},
        {"friends_helped", "帮助好友"}, {"shelves_upgraded", "升级货架"},
        {"reconnections", "重连次数"}, {"level", "等级"},
        {"gold", "金币"},            {"exp", "经验"},
        // The cells of "ended" and the all-accounts row.
        {"finished", "完成"},        {"stopped", "停止"},
        {"connection lost", "断线"}, {"wait time-out", "等待超时"},
        {"error", "出错"},           {"all", "全部号码"},
    };
    return captions;
}

QString Caption(const std::string& name)
{
    // Headers and cells both pass through here. "stopped" becomes "停止", while a text without an
    // entry, such as a number, is shown unchanged.
    const auto found = Captions().find(name);
    return found != Captions().end() ? Text(found->second) : QString::fromStdString(name);
}

int64_t StartOf(QDate day)
{
    // The first moment of the day in local time, in seconds since the epoch.
    return day.startOfDay().toSecsSinceEpoch();
}

// One bar of a chart: its name and what it takes from a period's sums.
struct Measure {
    const char* name;
    std::function<int64_t(const RoundRecord&)> of;
};

// Stacked bars suit parts of one total, as perfect and imperfect welcomes are; unstacked ones
// stand side by side to be compared.
struct ChartKind {
    const char* title;
    bool stacked;
    std::vector<Measure> measures;
};

// The index of a kind is also its index in charts_, which has three slots: a fourth kind needs a
// larger array, and gold must stay first because GoldChart returns slot 0.
const std::vector<ChartKind>& Kinds()
{
    static const std::vector<ChartKind> kinds{
        {"金币", false,
         {{"获得", [](const RoundRecord& r) { return r.GoldGained(); }},
          {"花费", [](const RoundRecord& r) { return r.goldSpentGoods + r.goldSpentUpgrades; }}}},
        {"经验与口碑", false,
         {{"经验", [](const RoundRecord& r) { return r.ExpGained(); }},
          {"口碑", [](const RoundRecord& r) { return r.PraiseGained(); }}}},
        {"迎宾", true,
         {{"完美", [](const RoundRecord& r) { return r.welcomesPerfect; }},
          {"不完美", [](const RoundRecord& r) { return r.welcomesImperfect; }}}},
    };
    return kinds;
}

} // namespace

// Works on its arguments and a store of its own and touches no widget, so it can run off the UI
// thread. If the store does not open, the sums and the table stay empty and error says why.
StatisticsData LoadStatistics(const std::string& folder, const StatisticsQuery& query)
{
    StatisticsData data;
    HistoryStore store;
    if (!store.Open(folder, data.error)) {
        return data;
    }
    data.error.clear(); // news such as a file moved aside is the writer's to tell
    const std::string from = query.from.toString(kDay).toStdString();
    const std::string to = query.to.toString(kDay).toStdString();
    // The sums are read for a single account too, because the charts are drawn from them whatever
    // the table shows. Sums takes the days as text, Rounds takes seconds: its end is the start of
    // the day after `to`, so that for 2024-03-07 it is 2024-03-08 00:00 and the last day counts in
    // full.
    data.sums = store.Sums(query.uin, from, to, query.per);
    // A thousand accounts' rounds are no table to read: all accounts show
    // their sums per period instead.
    data.table = query.uin != kAllAccounts
                     ? RoundsGrid(store.Rounds(query.uin, StartOf(query.from), StartOf(query.to.addDays(1))))
                     : SumsGrid(data.sums);
    return data;
}

void HistoryGridModel::SetGrid(HistoryGrid grid)
{
    // Rows and columns may both change, so the swap is announced as a reset; views then drop the
    // indexes they hold into the old grid.
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

int HistoryGridModel::rowCount(const QModelIndex& parent) const
{
    // The header row is not counted: a grid of 8 rows has 7 data rows. The test for an empty grid
    // keeps size() - 1 from wrapping around, and a valid parent has no children because the table
    // is flat.
    return parent.isValid() || grid_.empty() ? 0 : static_cast<int>(grid_.size() - 1);
}

int HistoryGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || grid_.empty() ? 0 : static_cast<int>(grid_[0].size());
}

QVariant HistoryGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Model row 0 is grid row 1, past the header. The width comes from the header row, so a
    // shorter row gives empty cells at its end.
    const auto& row = grid_.at(static_cast<size_t>(index.row()) + 1);
    const auto column = static_cast<size_t>(index.column());
    return column < row.size() ? Caption(row[column]) : QString();
}

QVariant HistoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || grid_.empty())
        return QAbstractTableModel::headerData(section, orientation, role);
    return Caption(grid_[0].at(static_cast<size_t>(section)));
}

// Both end days count, hence 1 - kShownDays: with today 2024-03-07 the range starts 6 days
// earlier, on 2024-03-01. The widgets are made without a parent and get one when the layouts are
// set on the dialog.
CStatisticsDlg::CStatisticsDlg(std::string folder, const std::vector<uint32_t>& uins, uint32_t shown, QDate today,
                               QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), calls_(std::make_unique<UiCalls>()),
      account_(new QComboBox), period_(new QComboBox), from_(new QDateEdit(today.addDays(1 - kShownDays))),
      to_(new QDateEdit(today)), export_(new QPushButton(Text("导出CSV..."))), status_(new QLabel),
      table_(new QTableView)
{
    setWindowTitle(Text("收益统计"));
    account_->addItem(Text("全部号码"), QVariant::fromValue(kAllAccounts));
    for (uint32_t uin : uins)
        account_->addItem(QString::number(uin), QVariant::fromValue(uin));
    // findData gives -1 for an account that is not in the list; max turns that into entry 0, all
    // accounts.
    account_->setCurrentIndex(std::max(0, account_->findData(QVariant::fromValue(shown))));
    period_->addItem(Text("按日"), static_cast<int>(HistoryPeriod::Day));
    period_->addItem(Text("按周"), static_cast<int>(HistoryPeriod::Week));
    period_->addItem(Text("按月"), static_cast<int>(HistoryPeriod::Month));
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QString::fromLatin1(kDay));
    }

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(Text("号码")));
    controls->addWidget(account_);
    controls->addWidget(period_);
    controls->addWidget(new QLabel(Text("从")));
    controls->addWidget(from_);
    controls->addWidget(new QLabel(Text("到")));
    controls->addWidget(to_);
    controls->addStretch();
    controls->addWidget(export_);

    auto* charts = new QGridLayout;
    for (size_t i = 0; i < Kinds().size(); ++i) {
        charts_[i] = new QChart;
        charts_[i]->setTitle(Text(Kinds()[i].title));
        charts_[i]->legend()->setAlignment(Qt::AlignBottom);
        auto* view = new QChartView(charts_[i]);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(300, 220);
        charts->addWidget(view, 0, static_cast<int>(i));
    }

    table_->setModel(&model_);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(charts, 3);
    layout->addWidget(table_, 2);
    layout->addWidget(status_);
    resize(1000, 680);
    // Resizable: the charts and the table use what room they are given.
    FrameDialog(*this, DialogSizing::Resizable);

    // Connected only after the boxes and dates have their opening values, so that filling them
    // starts no queries; the one Reload below does the first read.
    connect(account_, &QComboBox::currentIndexChanged, this, &CStatisticsDlg::Reload);
    connect(period_, &QComboBox::currentIndexChanged, this, &CStatisticsDlg::Reload);
    connect(from_, &QDateEdit::dateChanged, this, &CStatisticsDlg::Reload);
    connect(to_, &QDateEdit::dateChanged, this, &CStatisticsDlg::Reload);
    connect(export_, &QPushButton::clicked, this, &CStatisticsDlg::AskExport);
    Reload();
}

// Defined here, where UiCalls is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CStatisticsDlg::~CStatisticsDlg() = default;

StatisticsQuery CStatisticsDlg::Query() const
{
    return {account_->currentData().toUInt(), from_->date(), to_->date(),
            static_cast<HistoryPeriod>(period_->currentData().toInt())};
}

void CStatisticsDlg::Reload()
{
    // Each query takes a number, and its answer is shown only if that is still the latest. If
    // query 4 answers after query 5 was asked, asked_ is 5 and answer 4 is dropped.
    const uint64_t asked = ++asked_;
    status_->setText(Text("正在读取……"));
    // The folder and the query are copied into the work here on the UI thread, so the work itself
    // reads no widget.
    calls_->Run<StatisticsData>([folder = folder_, query = Query()] { return LoadStatistics(folder, query); },
                                [this, asked](StatisticsData data) {
                                    if (asked == asked_)
                                        Show(std::move(data));
                                });
}

void CStatisticsDlg::Show(StatisticsData data)
{
    // sums_ must be in place before ShowCharts reads it. After a failed read the sums and the
    // table are empty, so the old figures are cleared and the status line gives the error.
    sums_ = std::move(data.sums);
    model_.SetGrid(std::move(data.table));
    table_->resizeColumnsToContents();
    ShowCharts();
    status_->setText(data.error.empty() ? Text("共 %1 行").arg(model_.rowCount())
                                        : Text("收益记录无法读取：") + QString::fromStdString(data.error));
    emit Loaded();
}

void CStatisticsDlg::ShowCharts()
{
    // Days and weeks without their year, which the date fields above show:
    // a bar's label has room for "MM-dd" only.
    const bool byMonth = Query().per == HistoryPeriod::Month;
    QStringList periods;
    for (const PeriodSum& sum : sums_) {
        const QString period = QString::fromStdString(sum.period);
        // Cuts the year and its dash: "2024-03-07" becomes "03-07".
        periods << (byMonth ? period : period.mid(5));
    }
    for (size_t i = 0; i < Kinds().size(); ++i) {
        const ChartKind& kind = Kinds()[i];
        QChart& chart = *charts_[i];
        chart.removeAllSeries();
        for (QAbstractAxis* axis : chart.axes())
            chart.removeAxis(axis);
        QAbstractBarSeries* series = kind.stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                                  : new QBarSeries;
        // The top of the scale: the highest bar, or the highest stack.
        std::vector<qreal> heights(sums_.size());
        for (const Measure& measure : kind.measures) {
            auto* set = new QBarSet(Text(measure.name));
            for (size_t p = 0; p < sums_.size(); ++p) {
                const auto value = static_cast<qreal>(measure.of(sums_[p].totals));
                *set << value;
                // With 30 perfect and 5 imperfect welcomes the stack is 35 high; side by side,
                // bars of 30 and 5 need only 30.
                heights[p] = kind.stacked ? heights[p] + value : std::max(heights[p], value);
            }
            series->append(set);
        }
        chart.addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(periods);
        auto* y = new QValueAxis;
        y->setLabelFormat(QStringLiteral("%.0f"));
        chart.addAxis(x, Qt::AlignBottom);
        chart.addAxis(y, Qt::AlignLeft);
        // An axis can be attached only once both it and the series belong to the chart, so these
        // calls come after addSeries and addAxis.
        series->attachAxis(x);
        series->attachAxis(y);
        // Without periods there is no element for max_element to point at, so the top is 0. A top
        // of 0 is then raised to 1, since a scale from 0 to 0 has no height.
        const qreal top = heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
        y->setRange(0, top > 0 ? top : 1);
        y->applyNiceNumbers();
    }
}

bool CStatisticsDlg::ExportTo(const QString& path, QString& error) const
{
    const std::string csv = ToCsv(model_.Grid());
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), static_cast<qint64>(csv.size())) < 0 ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void CStatisticsDlg::AskExport()
{
    const QString path = QFileDialog::getSaveFileName(this, Text("导出CSV"), QStringLiteral("history.csv"),
                                                      QStringLiteral("CSV (*.csv)"));
    // An empty path means the user closed the file dialog without choosing.
    if (path.isEmpty())
        return;
    if (QString error; !ExportTo(path, error))
        Prompts::Warn(this, Text(Prompts::kTitle), Text("导出失败：") + error);
}

/*
 * Edits the settings of one account and can copy them to others. AddEdit, AddBox and AddList
 * create a control and record it with the settings field it stands for; ShowValues, ReadValues and
 * CopyShownValues then walk those records, so an added field needs no code there. The two radio
 * buttons and the shelf grid are outside the records and are handled by hand in all three. The
 * edits stay in the controls until SaveSettings reads them, changes the configuration and writes
 * it, undoing the change if the write fails.
 */
#include "ui/CSettingDlg.h"

#include "ui/DialogFrame.h"
#include "ui/Prompts.h"
#include "ui/ReportList.h"

#include "config/CGameConfig.h"
#include "config/SettingChecks.h"
#include "model/DisplayNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One line of the dialog: labels and controls side by side, as in its template.
QHBoxLayout* Line(std::initializer_list<QWidget*> parts)
{
    auto* line = new QHBoxLayout;
    for (QWidget* part : parts)
        line->addWidget(part);
    // Takes up the spare width, so the parts stay together at the left.
    line->addStretch(1);
    return line;
}

QLabel* Label(const char* utf8)
{
    return new QLabel(Text(utf8));
}

// The entry's index is the value stored in the setting: 0 is one star and up, 4 the top entry.
// Reordering the entries would change what saved files mean.
QStringList StarEntries(const char* top)
{
    return {Text("一星及以上"), Text("二星及以上"), Text("三星及以上"), Text("四星及以上"), Text(top)};
}

// Entry n stands for store n counted from 0, though its label counts from 1. The newest-store
// entry comes last, so its value equals kStores.
QStringList StoreEntries()
{
    QStringList entries;
    for (int n = 0; n < static_cast<int>(AccountSettings::kStores); ++n)
        entries << QStringLiteral("[%1 店]%2").arg(n + 1).arg(QString::fromStdString(DisplayNames::StoreName(n)));
    entries << Text("最新店铺");
    return entries;
}

// A store offers the four shelf columns after its first column value: with a value of 2, these are
// columns 3 to 6. Column 0 is the store's own box and is not covered here.
bool Offered(int store, int column)
{
    const int first = CSettingDlg::kFirstColumn[store];
    return column > first && column <= first + 4;
}

} // namespace

// The order matters: the load comes before the settings are copied and before BuildOthers lists
// the saved accounts, and the controls must exist before ShowValues fills them.
CSettingDlg::CSettingDlg(CGameConfig& config, uint32_t uin, QWidget* parent, std::vector<uint32_t> loggedIn)
    : QDialog(parent), config_(config), uin_(uin)
{
    // A file that cannot be read leaves the values in memory, which are shown.
    config_.Load();
    // A working copy, so nothing done in the dialog reaches the configuration before a save.
    settings_ = config_.GetSettings(uin_);
    setWindowTitle(QStringLiteral("%1 - %2").arg(uin_).arg(Text("设置")));
    auto* columns = new QHBoxLayout;
    columns->addWidget(BuildAutomation(), 4);
    columns->addWidget(BuildScanAndTycoons(loggedIn), 3);
    save_ = new QPushButton(Text("保存设置"));
    save_->setDefault(true);
    auto* cancel = new QPushButton(Text("取消"));
    connect(save_, &QPushButton::clicked, this, &CSettingDlg::SaveSettings);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(Line({save_, cancel}));
    ShowValues();
    FitGrid();
    FrameDialog(*this, DialogSizing::Fixed);
}

// Takes free text; the range is checked when ReadValues runs, not while typing.
QLineEdit* CSettingDlg::AddEdit(int32_t AccountSettings::*field)
{
    auto* edit = new QLineEdit;
    edit->setFixedWidth(60);
    edits_.push_back({field, edit});
    return edit;
}

// The field is a number used as a flag: a value other than 0 shows as checked, and a checked box
// is saved as 1.
QCheckBox* CSettingDlg::AddBox(int32_t AccountSettings::*field, const char* text)
{
    auto* box = new QCheckBox(Text(text));
    boxes_.push_back({field, box});
    return box;
}

// The field holds the index of the chosen entry, so entries must be listed in the order of their
// values.
QComboBox* CSettingDlg::AddList(int32_t AccountSettings::*field, const QStringList& entries)
{
    auto* list = new QComboBox;
    list->addItems(entries);
    lists_.push_back({field, list});
    return list;
}

// Braced lists are evaluated from left to right, so the edits are recorded in the order they
// appear on screen. ReadValues checks them in that order and so complains about the topmost bad
// one first.
QWidget* CSettingDlg::BuildAutomation()
{
    using S = AccountSettings;
    auto* group = new QGroupBox(Text("挂机设置"));
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(Line({AddBox(&S::check_auto_group_buy, "自动迎宾"), Label("当出现不完美迎宾"),
                            AddEdit(&S::bad_group_buy_pause), Label("次时，暂停工作")}));
    layout->addLayout(Line({AddBox(&S::check_auto_buy_goods, "自动购买货物"), Label("当商品不足"),
                            AddEdit(&S::buy_goods_less_then), Label("时，购买最高盈利商品"),
                            AddEdit(&S::buy_goods_num), Label("份")}));
    layout->addLayout(Line({AddBox(&S::check_auto_add_goods, "自动添加货物"), Label("当货架货物不足容量"),
                            AddEdit(&S::less_percent), Label("%时，自动补货物")}));
    QCheckBox* levelUp = AddBox(&S::check_auto_shelf_levelup, "自动升级货架");
    layout->addLayout(Line({levelUp, Label("升级范围："), AddEdit(&S::shelf_level_low), Label("级到"),
                            AddEdit(&S::shelf_level_high), Label("级")}));
    // Both buttons end up as children of the group box, which makes them exclude each other; one
    // field, low_shelf_first, holds the choice.
    low_first_ = new QRadioButton(Text("优先升级等级低的货架"));
    high_first_ = new QRadioButton(Text("优先升级等级高的货架"));
    layout->addLayout(Line({Label("升级方案："), low_first_}));
    layout->addLayout(Line({Label(""), high_first_}));
    layout->addLayout(Line({Label("当金币小于"), AddEdit(&S::shelf_levelup_money_limit), Label("停止升级货架")}));
    layout->addWidget(Label("选择要升级货架的店铺和货架类型："));
    BuildGrid();
    layout->addWidget(grid_, 1);
    connect(levelUp, &QCheckBox::toggled, this, &CSettingDlg::FollowBoxes);
    return group;
}

QWidget* CSettingDlg::BuildScanAndTycoons(const std::vector<uint32_t>& loggedIn)
{
    using S = AccountSettings;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* scan = new QGroupBox(Text("扫描设置"));
    scan->setLayout(Line({Label("每轮扫描间隔："), AddEdit(&S::rescan_interval), Label("分钟")}));
    layout->addWidget(scan);
    QCheckBox* boss = AddBox(&S::check_auto_boss, "自动迎接大亨");
    layout->addWidget(boss);
    auto* tycoons = new QGridLayout;
    // The third-last list starts at three stars instead of one, so the same index means a
    // different level there than in the StarEntries lists; for example, 0 is three stars and up in
    // the Cupid row.
    const std::pair<const char*, QComboBox*> rows[] = {
        {"南瓜海德（加金币）", AddList(&S::boss_haide, StarEntries("五星或超级海德"))},
        {"海贼乔巴（加经验）", AddList(&S::boss_qiaoba, StarEntries("五星或超级乔巴"))},
        {"巨星猫王（加口碑）", AddList(&S::boss_maowang, StarEntries("五星或超级猫王"))},
        {"爱神丘比特", AddList(&S::boss_qiu, {Text("三星及以上"), Text("四星及以上"), Text("五星或超级丘比特")})},
        {"哆啦梦梦", AddList(&S::boss_duola, StarEntries("五星或超级多啦梦"))},
        {"同级大亨优先迎接：", AddList(&S::boss_first, {Text("猫王[口碑]"), Text("乔巴[经验]"), Text("海德[金币]")})},
        {"迎接店铺：", AddList(&S::boss_shop, StoreEntries())},
    };
    int row = 0;
    for (const auto& [label, list] : rows) {
        tycoons->addWidget(Label(label), row, 0, Qt::AlignRight);
        tycoons->addWidget(list, row, 1);
        ++row;
    }
    // row is 7 after the loop, so the note lands in row 5, beside the priority list.
    tycoons->addWidget(Label("（除丘比特）"), row - 2, 2);
    layout->addLayout(tycoons);
    layout->addWidget(AddBox(&S::auto_boss_ext_award, "自动领取大亨额外收益"));
    layout->addWidget(AddBox(&S::check_auto_help, "自动帮好友清理，领取顾客（次数满自动停止）"));
    layout->addWidget(BuildOthers(loggedIn));
    layout->addStretch(1);
    connect(boss, &QCheckBox::toggled, this, &CSettingDlg::FollowBoxes);
    return column;
}

// Column 0 switches a store as a whole, columns 1 to 7 one shelf type each. Every cell gets an
// item, even where no box is offered, so later code can call item() without a null check.
void CSettingDlg::BuildGrid()
{
    grid_ = new QTableWidget(static_cast<int>(AccountSettings::kStores), 8);
    grid_->setHorizontalHeaderLabels({Text("要升级的店铺"), Text("水果架"), Text("饮料架"), Text("蔬菜架"),
                                      Text("日用架"), Text("体育架"), Text("电子架"), Text("奢侈架")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab moves on to the next control instead of walking through the cells.
    grid_->setTabKeyNavigation(false);
    for (int store = 0; store < grid_->rowCount(); ++store) {
        for (int column = 0; column < grid_->columnCount(); ++column) {
            auto* cell = new QTableWidgetItem;
            // Without the checkable flag the cell stays blank; ShowValues uses that flag to tell
            // which cells have a box.
            cell->setFlags(Qt::ItemIsEnabled);
            if (column == 0)
                cell->setText(QString::fromStdString(DisplayNames::StoreName(store)));
            if (column == 0 || Offered(store, column))
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            grid_->setItem(store, column, cell);
        }
    }
}

void CSettingDlg::FitGrid()
{
    // Sized once the check boxes are in their cells, which widen them. Every
    // store shows, so the grid never scrolls; a wider grid shares the width.
    grid_->resizeColumnsToContents();
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setFixedHeight(ListHeightFor(grid_, grid_->rowCount()));
    // The frame counts on both sides: with a frame of 1 and eight columns of 70, the width is 2 +
    // 560 = 562. The columns are measured here before ShareColumnWidths spreads them.
    int width = 2 * grid_->frameWidth();
    for (int column = 0; column < grid_->columnCount(); ++column)
        width += grid_->columnWidth(column);
    grid_->setMinimumWidth(width);
    ShareColumnWidths(grid_);
}

// Offers the logged-in and the saved accounts, without the one being edited, which is saved
// anyway.
QWidget* CSettingDlg::BuildOthers(const std::vector<uint32_t>& loggedIn)
{
    // The saved accounts are read after the reload, so a number saved by
    // another window of the program since is offered too.
    std::vector<uint32_t> numbers = loggedIn;
    for (const auto& saved : config_.saved_accounts)
        numbers.push_back(saved.first);
    // unique drops only neighbouring duplicates, hence the sort. Logged in 30 and 10, saved 10 and
    // 20, own number 20: sorted 10, 10, 20, 30, then 10, 20, 30, and finally 10, 30.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::erase(numbers, uin_);
    auto* group = new QGroupBox(Text("同时应用到以下帐号"));
    auto* layout = new QVBoxLayout(group);
    others_ = new QListWidget;
    others_->setMaximumHeight(110);
    for (uint32_t number : numbers) {
        const bool in = std::find(loggedIn.begin(), loggedIn.end(), number) != loggedIn.end();
        auto* row = new QListWidgetItem(in ? Text("%1（已登录）").arg(number) : QString::number(number), others_);
        // The number is kept as data because the row's text may carry the logged-in note, and
        // CheckedOthers needs the bare number.
        row->setData(Qt::UserRole, number);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(others_);
    // With no other account the group is hidden, but the list still exists, so CheckedOthers
    // simply returns nothing.
    group->setVisible(!numbers.empty());
    return group;
}

std::vector<uint32_t> CSettingDlg::CheckedOthers() const
{
    std::vector<uint32_t> checked;
    for (int row = 0; row < others_->count(); ++row)
        if (others_->item(row)->checkState() == Qt::Checked)
            checked.push_back(others_->item(row)->data(Qt::UserRole).toUInt());
    return checked;
}

// Finds the control recorded for a field, or null if there is none. FollowBoxes uses the results
// of Edit and Box unchecked, so the fields it names must have been added while building.
QLineEdit* CSettingDlg::Edit(int32_t AccountSettings::*field) const
{
    for (const EditControl& control : edits_)
        if (control.field == field)
            return control.edit;
    return nullptr;
}

QComboBox* CSettingDlg::List(int32_t AccountSettings::*field) const
{
    for (const ListControl& control : lists_)
        if (control.field == field)
            return control.list;
    return nullptr;
}

QCheckBox* CSettingDlg::Box(int32_t AccountSettings::*field) const
{
    for (const BoxControl& control : boxes_)
        if (control.field == field)
            return control.box;
    return nullptr;
}

// Fills the controls from settings_, the working copy, not from the configuration.
void CSettingDlg::ShowValues()
{
    for (const EditControl& control : edits_)
        control.edit->setText(QString::number(settings_.*control.field));
    for (const ListControl& control : lists_)
        control.list->setCurrentIndex(settings_.*control.field);
    for (const BoxControl& control : boxes_)
        control.box->setChecked(settings_.*control.field != 0);
    (settings_.low_shelf_first != 0 ? low_first_ : high_first_)->setChecked(true);
    for (int store = 0; store < grid_->rowCount(); ++store) {
        for (int column = 0; column < grid_->columnCount(); ++column) {
            QTableWidgetItem* cell = grid_->item(store, column);
            // Setting a check state would draw a box even in a cell that offers none.
            if (!(cell->flags() & Qt::ItemIsUserCheckable))
                continue;
            // Column 0 reads the store's own flag; for the others kColumnKind turns the column
            // into a shelf kind, and ShelfTypeIndex finds its place in the flat array.
            const int32_t on = column == 0 ? settings_.vendra_shelf[store]
                                           : settings_.shelf_type[AccountSettings::ShelfTypeIndex(store, kColumnKind[column])];
            cell->setCheckState(on != 0 ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Called once more because toggled is not emitted for a box whose state did not change, for
    // example one that starts and stays unchecked.
    FollowBoxes();
}

// Only greys controls out: ReadValues still reads the disabled ones, so their values are kept. All
// recorded lists follow the tycoon box, and a list added for another purpose would follow it too.
void CSettingDlg::FollowBoxes()
{
    const bool levelUp = Box(&AccountSettings::check_auto_shelf_levelup)->isChecked();
    Edit(&AccountSettings::shelf_level_low)->setEnabled(levelUp);
    Edit(&AccountSettings::shelf_level_high)->setEnabled(levelUp);
    const bool boss = Box(&AccountSettings::check_auto_boss)->isChecked();
    for (const ListControl& control : lists_)
        control.list->setEnabled(boss);
}

// Fills read from the controls and stops at the first bad number, with the cursor put on it. On
// false, read may be partly changed, so the caller must drop it.
bool CSettingDlg::ReadValues(AccountSettings& read)
{
    for (const EditControl& control : edits_) {
        int32_t value = 0;
        const std::string complaint =
            CheckSettingText(control.edit->text().toStdString(), BoundsOf(control.field), value);
        if (!complaint.empty()) {
            Prompts::Warn(this, Text(Prompts::kTitle), QString::fromStdString(complaint));
            control.edit->setFocus();
            control.edit->selectAll();
            return false;
        }
        read.*control.field = value;
    }
    for (const ListControl& control : lists_)
        read.*control.field = control.list->currentIndex();
    for (const BoxControl& control : boxes_)
        read.*control.field = control.box->isChecked() ? 1 : 0;
    read.low_shelf_first = low_first_->isChecked() ? 1 : 0;
    read.first_time = 0;
    for (int store = 0; store < grid_->rowCount(); ++store) {
        // Cells without a box have no check state and count as unchecked, so 0 is stored for the
        // shelf types a store does not offer.
        for (int column = 1; column < grid_->columnCount(); ++column)
            read.shelf_type[AccountSettings::ShelfTypeIndex(store, kColumnKind[column])] =
                grid_->item(store, column)->checkState() == Qt::Checked ? 1 : 0;
        read.vendra_shelf[store] = grid_->item(store, 0)->checkState() == Qt::Checked ? 1 : 0;
    }
    return true;
}

// Copies the fields this dialog sets and leaves the rest of the target as it was, so another
// account keeps its own values for whatever is not shown here.
void CSettingDlg::CopyShownValues(const AccountSettings& from, AccountSettings& to) const
{
    for (const EditControl& control : edits_)
        to.*control.field = from.*control.field;
    for (const ListControl& control : lists_)
        to.*control.field = from.*control.field;
    for (const BoxControl& control : boxes_)
        to.*control.field = from.*control.field;
    to.low_shelf_first = from.low_shelf_first;
    to.first_time = from.first_time;
    to.shelf_type = from.shelf_type;
    to.vendra_shelf = from.vendra_shelf;
}

void CSettingDlg::SaveSettings()
{
    // Starts from the working copy, so fields without a control keep their values.
    AccountSettings read = settings_;
    if (!ReadValues(read))
        return;
    const std::vector<uint32_t> others = CheckedOthers();
    // The whole map is kept, because the save may touch several accounts and a failure has to undo
    // them together.
    const std::map<uint32_t, AccountSettings> before = config_.account_settings;
    config_.GetSettings(uin_) = read;
    for (uint32_t other : others)
        CopyShownValues(read, config_.GetSettings(other));
    if (config_.Save() != 0) {
        // Not saved is not in force either: the records stay as the file has
        // them, and the dialog stays open for another try or a cancel.
        config_.account_settings = before;
        config_.TakeSaveFailure(); // told here, not again on a panel
        Prompts::Error(this, Text(Prompts::kTitle),
                       Text(CGameConfig::kSaveFailedText) + QString::fromStdString(config_.LastError()) +
                           Text("\n设置没有保存，仍按原来的设置工作。"));
        return;
    }
    // Set only after the file is written and before accept, so code that reacts to the close finds
    // the saved values and the accounts they were copied to.
    settings_ = read;
    copied_to_ = others;
    accept();
}

/*
 * Fills a page with player values on top, a list of six stores below them and the shelves of one
 * store at the bottom. The Show methods overwrite just the labels and cells that their message
 * covers, so the page is the sum of the latest messages. Selecting a store row asks the lookup
 * given to the constructor for that store's last scene and draws it through ShowScene, the same
 * method that outside callers use. Goods names, shelf types and capacities come from the game
 * data, which is held by reference and must outlive the page.
 */
#include "ui/CVendraUserDlg.h"

#include "ui/ReportList.h"

#include "model/CDataConfig.h"
#include "model/DisplayNames.h"

#include <MsePacket.pb.h>

#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <map>

namespace {

// The page's layout is given in dialog units: a horizontal one is a quarter
// of the font's average letter width.
int DialogUnitsX(const QWidget& widget, int units)
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Multiplies before dividing, so the integer division loses less than one pixel. With 364
    // pixels for the 52 letters, 57 units give 57 * 364 / 208 = 99.
    return units * widget.fontMetrics().horizontalAdvance(alphabet) / (4 * alphabet.size());
}

// The value labels keep the width of the layout whatever they hold, so the
// columns beside them stay where they are when a value grows; a value too
// long for its label is cut with an ellipsis and shown whole in its tooltip.
QLabel* AddField(QGridLayout* grid, int row, int column, const char* caption, const char* initial)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, column);
    auto* value = new QLabel(QString::fromUtf8(initial));
    value->setTextFormat(Qt::PlainText);
    value->setFixedWidth(DialogUnitsX(*value, 57));
    grid->addWidget(value, row, column + 1);
    return value;
}

void ShowValue(QLabel* label, const QString& text)
{
    // Measured against the fixed width that AddField set, so the cut does not depend on the text
    // shown before.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    // Clears the tooltip when the text fits; otherwise that of an earlier, longer value would
    // stay.
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace

CVendraUserDlg::CVendraUserDlg(const CDataConfig& data, SceneLookup scenes, QWidget* parent)
    : QWidget(parent), data_(data), scenes_(std::move(scenes))
{
    PaintWhite(this);
    auto* grid = new QGridLayout;
    name_ = AddField(grid, 0, 0, "名   字：", "-");
    level_ = AddField(grid, 1, 0, "等   级：", "0");
    exp_ = AddField(grid, 0, 2, "经   验：", "0");
    gold_ = AddField(grid, 1, 2, "金   币：", "0");
    friends_ = AddField(grid, 0, 4, "好友数：", "0");
    current_ = new QLabel(QString::fromUtf8("当前所在："));
    // Over the stretching column too, so that a long store name never
    // widens the columns of the labels.
    grid->addWidget(current_, 1, 4, 1, 3);
    grid->setColumnStretch(6, 1);

    stores_ = MakeReportList(this, {{"超市", 60}, {"状态", 20}, {"口碑", 80}, {"顾客", 25}, {"奢华度", 120}});
    // Names depend on the row alone, so they are written once; the other columns wait for
    // messages.
    for (int n = 0; n < kStores; ++n)
        SetCell(stores_, n, 0, DisplayNames::StoreName(n));
    shelves_ = MakeReportList(this, {{"NO", 10}, {"名称", 90}, {"等级", 20}, {"商品", 40}, {"数量", 40}, {"镶嵌", 80}});
    connect(stores_, &QTableWidget::itemSelectionChanged, this, &CVendraUserDlg::OnStoreSelected);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // The six stores always show whole; the shelves take the rest, and never
    // less than a store's usual shelves.
    stores_->setFixedHeight(ListHeightFor(stores_, kStores));
    shelves_->setMinimumHeight(ListHeightFor(shelves_, kShownShelves));
    stores_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(stores_);
    layout->addWidget(shelves_, 1);
}

void CVendraUserDlg::ShowPlayer(const MsePlayerInfo& player, int storeIndex)
{
    ShowValue(name_, QString::fromStdString(DisplayNames::DisplayText(player.name())));
    ShowValue(level_, QString::number(player.level()));
    ShowValue(exp_, QString::asprintf("%d/%d", player.exp(), player.expmax()));
    ShowValue(gold_, QString::number(player.money()));
    ShowValue(friends_, QString::number(player.friendcnt()));
    // -1 stands for the last store the player has: a mapcnt of 3 gives row 2. A mapcnt of 0 leaves
    // -1, which matches no row below.
    if (storeIndex == -1)
        storeIndex = player.mapcnt() - 1;
    // Rows below mapcnt count as bought, so 3 marks rows 0 to 2. The comfort text goes to one row;
    // the other rows keep whatever an earlier call wrote there.
    for (int n = 0; n < kStores; ++n) {
        SetCell(stores_, n, 1, QString::fromUtf8(n < player.mapcnt() ? "已收购" : "--"));
        if (n == storeIndex)
            SetCell(stores_, n, 4,
                    QString::asprintf("[ %d/%d ] [迎客经验 +%d%%]", player.comfortlvl(), player.comfortlvlmax(),
                                      player.comfortaddexp()));
    }
}

QString CVendraUserDlg::PowerUpText(const MseMapInfo& scene, const std::string& itemId) const
{
    // A later entry for the same shelf replaces an earlier one.
    const ShelfPowerUp* found = nullptr;
    for (const ShelfPowerUp& powerUp : scene.powerup())
        if (powerUp.id() == itemId)
            found = &powerUp;
    // Ids of zero or less are skipped. A shelf without an entry, or with nothing but such ids,
    // gives "--".
    QString text;
    if (found != nullptr)
        for (int32_t id : found->items())
            if (id > 0)
                text += QString::fromStdString(data_.Goods(id).name) + ' ';
    return text.isEmpty() ? QStringLiteral("--") : text;
}

void CVendraUserDlg::ShowScene(const MseMapInfo& scene)
{
    // An index outside the list skips the summary cell, but the shelves below are still drawn.
    if (scene.mapindex() >= 0 && scene.mapindex() < kStores)
        SetCell(stores_, scene.mapindex(), 2,
                QString::asprintf("[%d 级][ %d/%d ]", scene.perfactlvl(), scene.perfactcount(), scene.perfactcountmax()));
    // Painting is held back while the rows are rebuilt, so the emptied list does not flash up.
    shelves_->setUpdatesEnabled(false);
    shelves_->setRowCount(0);
    for (int i = 0; i < scene.items_size(); ++i) {
        const ItemOnMap& item = scene.items(i);
        const GoodsRecord& shelf = data_.Goods(item.propid());
        if (shelf.type != CDataConfig::kShelfType)
            continue;
        // Counts the rows shown, not the items, so skipped items leave no blank rows. The number
        // is one past the last row, and SetCell is relied on to add it.
        const int row = shelves_->rowCount();
        // The position among all items of the scene, not among the shelves: with shelves at items
        // 0 and 2 the column reads 1 and 3.
        SetCell(shelves_, row, 0, QString::number(i + 1));
        SetCell(shelves_, row, 1, shelf.name);
        // The level is the last two decimal digits of the shelf's id, so an id ending in 03 shows
        // 3.
        SetCell(shelves_, row, 2, QString::number(item.propid() % 100));
        SetCell(shelves_, row, 3, data_.Goods(item.goodsid()).name);
        SetCell(shelves_, row, 4, QString::asprintf("%d/%d", item.goodscount(), shelf.maxCount));
        SetCell(shelves_, row, 5, PowerUpText(scene, item.id()));
    }
    shelves_->setUpdatesEnabled(true);
}

void CVendraUserDlg::ShowCurrentStore(int storeIndex)
{
    current_->setText(QString::fromUtf8("当前所在：【") + QString::fromStdString(DisplayNames::StoreName(storeIndex)) +
                      QString::fromUtf8("】"));
}

void CVendraUserDlg::ShowCustomers(const MseAddGuests& customers, int storeIndex)
{
    // Totals for an index outside the six rows are dropped.
    if (storeIndex >= 0 && storeIndex < kStores)
        SetCell(stores_, storeIndex, 3,
                QString::asprintf("%d/%d", customers.totalguestcnt(), customers.maxtotalguestcnt()));
}

void CVendraUserDlg::OnStoreSelected()
{
    // When the selection is cleared, the shelves last shown stay.
    const QList<QTableWidgetItem*> selected = stores_->selectedItems();
    if (selected.isEmpty())
        return;
    const std::optional<MseMapInfo> scene = scenes_ ? scenes_(selected.front()->row()) : std::nullopt;
    if (scene) {
        ShowScene(*scene);
        return;
    }
    // Reached when the store has no stored scene or the page was given no lookup. The former
    // store's shelves go first, so that they are not taken for this one's.
    shelves_->setRowCount(0);
    SetCell(shelves_, 0, 0, QString());
    SetCell(shelves_, 0, 1, QString::fromUtf8("未加载"));
}

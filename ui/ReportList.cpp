/*
 * Builds the table widgets and gives access to their cells by row and column number.
 * MakeReportList sets each column's width from its title and then calls ShareColumnWidths, whose
 * ColumnShare takes those widths as the least ones and spreads a wider header's room over the
 * columns at each resize. Rows start at none and appear as SetCell or InsertTopRow needs them.
 */
#include "ui/ReportList.h"

#include <QEvent>
#include <QHeaderView>
#include <QVBoxLayout>

#include <vector>

namespace {

// With the last column stretched, a wide list left one column half empty
// and the rest cramped; sharing keeps each column's proportion.
class ColumnShare final : public QObject {
public:
    // The list is the parent, so this object lives exactly as long as the list needs it. The least
    // widths are read once, here; columns added or widths changed later do not alter them.
    explicit ColumnShare(QTableWidget* list) : QObject(list), list_(list)
    {
        for (int column = 0; column < list->columnCount(); ++column)
            least_.push_back(list->columnWidth(column));
        // The header is as wide as the list's viewport, and is resized after
        // the scroll bars took their room, unlike the viewport's first size.
        list->horizontalHeader()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Share();
        // False passes the event on, so the header still handles its own resize.
        return false;
    }

private:
    void Share()
    {
        int sum = 0;
        for (int width : least_)
            sum += width;
        const int room = list_->horizontalHeader()->width();
        // Also keeps a list without columns, or with all widths zero, from dividing by zero below.
        if (sum <= 0)
            return;
        int given = 0;
        for (int column = 0; column < static_cast<int>(least_.size()); ++column) {
            // The last column takes the rounding, so the sum is the room.
            const bool last = column + 1 == static_cast<int>(least_.size());
            // Least widths 50, 70 and 80 sum to 200. With a room of 301 the first two get 75 and
            // 105, rounded down, and the last gets 301 - 180 = 121. With a room of 150 all three
            // keep their least widths and the list is wider than its viewport.
            const int width = room <= sum ? least_[column]
                              : last      ? room - given
                                          : least_[column] * room / sum;
            // This replaces a width the user dragged, so such a width lasts until the next resize.
            list_->setColumnWidth(column, width);
            given += width;
        }
    }

    QTableWidget* list_;
    std::vector<int> least_;
};

} // namespace

QTableWidget* MakeReportList(QWidget* parent, std::initializer_list<ReportColumn> columns)
{
    auto* list = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    list->verticalHeader()->hide();
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrows move within the list.
    list->setTabKeyNavigation(false);
    list->horizontalHeader()->setSectionsMovable(true);
    list->horizontalHeader()->setHighlightSections(false);
    // ListHeightFor reads this row height back, so the two agree as long as rows keep the default.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    int column = 0;
    for (const ReportColumn& wanted : columns) {
        const QString title = QString::fromUtf8(wanted.title);
        list->setHorizontalHeaderItem(column, new QTableWidgetItem(title));
        list->setColumnWidth(column, list->fontMetrics().horizontalAdvance(title) + wanted.margin);
        ++column;
    }
    // Has to follow the loop: the widths set there become the least widths.
    ShareColumnWidths(list);
    return list;
}

void ShareColumnWidths(QTableWidget* list)
{
    // Not a leak: the constructor makes the list the parent, which deletes it.
    new ColumnShare(list);
}

int ListHeightFor(const QTableWidget* list, int rows)
{
    // With a header of 24, rows of 20 and a frame of 1, five rows need 24 + 100 + 2 = 126 pixels.
    // A horizontal scroll bar is not counted.
    return list->horizontalHeader()->sizeHint().height() + rows * list->verticalHeader()->defaultSectionSize() +
           2 * list->frameWidth();
}

QTableWidget* MakeListPage(QWidget* page, std::initializer_list<ReportColumn> columns)
{
    PaintWhite(page);
    QTableWidget* list = MakeReportList(page, columns);
    (new QVBoxLayout(page))->addWidget(list);
    return list;
}

void SetCell(QTableWidget* list, int row, int column, const QString& text)
{
    // Writing to row 4 of a list with two rows makes it five long, with rows 2 and 3 left empty.
    // Columns are not added, so the column must exist.
    if (list->rowCount() <= row)
        list->setRowCount(row + 1);
    // An existing item is reused, so whatever else was set on it, such as a colour, stays.
    QTableWidgetItem* item = list->item(row, column);
    if (item == nullptr)
        list->setItem(row, column, new QTableWidgetItem(text));
    else
        item->setText(text);
}

void SetCell(QTableWidget* list, int row, int column, const std::string& utf8)
{
    SetCell(list, row, column, QString::fromStdString(utf8));
}

QString CellText(const QTableWidget* list, int row, int column)
{
    // The item is null for a cell never set and also for a row or column outside the list.
    const QTableWidgetItem* item = list->item(row, column);
    return item == nullptr ? QString() : item->text();
}

void InsertTopRow(QTableWidget* list)
{
    // Every existing row moves down by one, so a row number kept from before points one row too
    // high.
    list->insertRow(0);
}

void PaintWhite(QWidget* page)
{
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    // A child widget does not paint its palette's window colour unless this is on.
    page->setAutoFillBackground(true);
}

QString ClockText(int seconds)
{
    // 3725 gives "01:02:05" and 360000 gives "100:00:00".
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

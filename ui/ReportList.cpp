#include "ui/ReportList.h"

#include <QHeaderView>
#include <QVBoxLayout>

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
    // The last column takes what the others leave, so no blank strip stays.
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    int column = 0;
    for (const ReportColumn& wanted : columns) {
        const QString title = QString::fromUtf8(wanted.title);
        list->setHorizontalHeaderItem(column, new QTableWidgetItem(title));
        list->setColumnWidth(column, list->fontMetrics().horizontalAdvance(title) + wanted.margin);
        ++column;
    }
    return list;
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
    if (list->rowCount() <= row)
        list->setRowCount(row + 1);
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
    const QTableWidgetItem* item = list->item(row, column);
    return item == nullptr ? QString() : item->text();
}

void InsertTopRow(QTableWidget* list)
{
    list->insertRow(0);
}

void PaintWhite(QWidget* page)
{
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
}

QString ClockText(int seconds)
{
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

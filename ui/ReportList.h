#pragma once
// The pages' lists: rows of plain text cells with grid lines, whole rows
// selected, columns that can be dragged into another order. A column is at
// least as wide as its header text plus a margin of its own; a wider list
// shares what is left among its columns.

#include <QString>
#include <QTableWidget>

#include <initializer_list>
#include <string>

struct ReportColumn {
    const char* title;
    int margin;
};

QTableWidget* MakeReportList(QWidget* parent, std::initializer_list<ReportColumn> columns);
// The list's columns keep their present widths as the least they get and
// share any width beyond their sum in the same proportions, whenever the
// list is resized.
void ShareColumnWidths(QTableWidget* list);
// The height that shows the header and the given number of rows whole.
int ListHeightFor(const QTableWidget* list, int rows);
// A page that is one list: white, the list filling it.
QTableWidget* MakeListPage(QWidget* page, std::initializer_list<ReportColumn> columns);
// Sets a cell's text, making the row and the item when missing. Texts are
// plain text whatever they hold.
void SetCell(QTableWidget* list, int row, int column, const QString& text);
void SetCell(QTableWidget* list, int row, int column, const std::string& utf8);
// The cell's text; empty when the cell has none.
QString CellText(const QTableWidget* list, int row, int column);
// Inserts an empty row at the top.
void InsertTopRow(QTableWidget* list);
// A page's white background, as every page has.
void PaintWhite(QWidget* page);
// "%02d:%02d:%02d" of whole seconds; the hours are not wrapped.
QString ClockText(int seconds);

/*
 * Presents the packed lines in reverse, newest first, and keeps the view a step behind them.
 * Appended lines stay unseen until Flush raises shown_; rows are worked out from shown_ and not
 * from lines_.Count(), so they keep their meaning in between.
 */
#include "ui/LogListModel.h"

#include <QBrush>
#include <QColor>

void LogListModel::Flush()
{
    const size_t total = lines_.Count();
    if (total == shown_)
        return;
    // New lines go in above the old ones: three waiting lines become rows 0 to 2, and the row that
    // was 0 is now 3.
    beginInsertRows({}, 0, static_cast<int>(total - shown_) - 1);
    shown_ = total;
    endInsertRows();
}

void LogListModel::Clear()
{
    beginResetModel();
    lines_.Clear();
    shown_ = 0;
    endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

void LogListModel::SetHighlight(const QString& text)
{
    std::string wanted = text.toStdString();
    if (wanted == highlight_)
        return;
    highlight_ = std::move(wanted);
    // Only the rows in view are painted again, however long the list.
    if (shown_ != 0)
        emit dataChanged(index(0), index(static_cast<int>(shown_) - 1), {Qt::BackgroundRole});
}

bool LogListModel::Matches(int row) const
{
    // Bytes are compared, so upper and lower case differ.
    return !highlight_.empty() && row >= 0 && row < static_cast<int>(shown_) &&
           lines_.Line(shown_ - 1 - static_cast<size_t>(row)).find(highlight_) != std::string_view::npos;
}

int LogListModel::FindRow(int from, bool down) const
{
    const int rows = static_cast<int>(shown_);
    if (highlight_.empty())
        return -1;
    for (int step = 1; step <= rows; ++step) {
        // The remainder of a negative number is negative in C++, hence the added rows: with 5
        // rows, going up from 0 gives -1, then 4. The last step lands on from itself, so a sole
        // match is found again.
        const int row = ((from + (down ? step : -step)) % rows + rows) % rows;
        if (Matches(row))
            return row;
    }
    return -1;
}

QVariant LogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(shown_))
        return {};
    if (role == Qt::BackgroundRole)
        return Matches(index.row()) ? QVariant(QBrush(QColor(255, 226, 110))) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const std::string_view line = lines_.Line(shown_ - 1 - static_cast<size_t>(index.row()));
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

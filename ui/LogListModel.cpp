#include "ui/LogListModel.h"

void LogListModel::Flush()
{
    const size_t total = lines_.Count();
    if (total == shown_)
        return;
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

QVariant LogListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(shown_))
        return {};
    const std::string_view line = lines_.Line(shown_ - 1 - static_cast<size_t>(index.row()));
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

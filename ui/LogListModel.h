#pragma once
// The activity log list's model: newest line in row 0, every line kept
// until "清空日志". Lines arrive one by one but reach the view in batches
// (Flush, once a frame), so that a flood of lines costs one row insertion
// and one repaint per frame rather than one per line.

#include "ui/LogLines.h"

#include <QAbstractListModel>

#include <string_view>

class LogListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void Append(std::string_view line) { lines_.Append(line); }
    // Shows the lines appended since the last flush, at the top.
    void Flush();
    void Clear();
    const LogLines& Lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    LogLines lines_;
    // Lines the view knows of; the ones after them wait for Flush.
    size_t shown_ = 0;
};

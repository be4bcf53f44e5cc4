#pragma once
// The activity log list's model: newest line in row 0, every line kept
// until "清空日志". Lines arrive one by one but reach the view in batches
// (Flush, once a frame), so that a flood of lines costs one row insertion
// and one repaint per frame rather than one per line. The find bar's text
// is looked for in the packed lines themselves, never in widgets: the rows
// that hold it are painted marked, and FindRow steps from one to the next.

#include "ui/LogLines.h"

#include <QAbstractListModel>

#include <string>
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
    // The rows holding text are marked from now on; empty marks none.
    void SetHighlight(const QString& text);
    bool Matches(int row) const;
    // The first row holding the text after `from` going down (to older
    // lines) or up, round the end; -1 when none does. from may be -1 going
    // down or rowCount() going up, to start at an end.
    int FindRow(int from, bool down) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    LogLines lines_;
    // Lines the view knows of; the ones after them wait for Flush.
    size_t shown_ = 0;
    std::string highlight_; // UTF-8, as the lines are kept
};

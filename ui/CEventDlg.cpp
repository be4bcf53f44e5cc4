/*
 * Turns a list of timed events into table rows, rebuilding the whole table on each ShowEvents
 * call. Rows keep the order of the vector, so any sorting is up to the caller.
 */
#include "ui/CEventDlg.h"

#include "ui/ReportList.h"

#include "model/DisplayNames.h"
#include "model/TimedEvent.h"

#include <QDateTime>

namespace {

QString TypeName(int type)
{
    switch (type) {
    case TimedEvent::kEndGroupBuying:
        return QString::fromUtf8("结束迎宾");
    case TimedEvent::kWorkerRested:
        return QString::fromUtf8("下次升级货架");
    case TimedEvent::kCustomersArrive:
        return QString::fromUtf8("下一批顾客");
    case TimedEvent::kTycoonRefresh:
        return QString::fromUtf8("刷新大亨");
    default:
        return QString::fromUtf8("未知");
    }
}

} // namespace

CEventDlg::CEventDlg(QWidget* parent) : QWidget(parent)
{
    list_ = MakeListPage(this, {{"编号", 10}, {"昵称", 50}, {"事件", 150}, {"发生时间", 100}});
}

void CEventDlg::ShowEvents(const std::vector<TimedEvent>& events)
{
    // Painting is held back while the rows are rebuilt, and must be turned on again at the end or
    // the table stays frozen.
    list_->setUpdatesEnabled(false);
    list_->setRowCount(0);
    // With 250 events only the first 200 get a row.
    const int rows = std::min(static_cast<int>(events.size()), kMaxRows);
    list_->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const TimedEvent& event = events[static_cast<size_t>(row)];
        QString what = TypeName(event.type);
        // The key is read as a store only for this type, giving "[store]下一批顾客".
        if (event.type == TimedEvent::kCustomersArrive)
            what = '[' + QString::fromStdString(DisplayNames::StoreName(event.key)) + ']' + what;
        SetCell(list_, row, 0, QString::number(row + 1));
        SetCell(list_, row, 1, QStringLiteral("-"));
        SetCell(list_, row, 2, what);
        // Seconds since the epoch become local time of day; the date is not shown.
        SetCell(list_, row, 3, QDateTime::fromSecsSinceEpoch(event.due_time).toString(QStringLiteral("HH:mm:ss")));
    }
    list_->setUpdatesEnabled(true);
}

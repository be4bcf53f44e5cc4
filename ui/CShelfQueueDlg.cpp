/*
 * Shows each worker's rest as a table row and counts it down between the server's lists. ShowQueue
 * rebuilds the rows, and SetWorkerRow keeps the seconds in Qt::UserRole of column 0. CountDown,
 * driven by the timer, reads them there and writes back one less until they reach 0.
 */
#include "ui/CShelfQueueDlg.h"

#include "ui/ReportList.h"

#include <MsePacket.pb.h>


#include <algorithm>

CShelfQueueDlg::CShelfQueueDlg(QWidget* parent) : QWidget(parent)
{
    list_ = MakeListPage(this, {{"编号", 20}, {"状态", 50}, {"剩余时间", 80}});
    connect(&timer_, &QTimer::timeout, this, &CShelfQueueDlg::CountDown);
    timer_.start(1000);
}

void CShelfQueueDlg::ShowQueue(const MseShelfLevelUpList& queue)
{
    list_->setRowCount(0);
    for (int k = 0; k < queue.details_size(); ++k) {
        SetCell(list_, k, 0, QString::number(k + 1));
        // A negative rest from the server is no rest: the worker is free.
        SetWorkerRow(k, queue.details(k).open() ? std::max(0, queue.details(k).endtime()) : -1);
    }
}

void CShelfQueueDlg::SetWorkerRow(int row, int seconds)
{
    SetCell(list_, row, 1, QString::fromUtf8(seconds == -1 ? "未解锁" : seconds == 0 ? "空闲" : "工人休息中"));
    SetCell(list_, row, 2, seconds == -1 || seconds == 0 ? QStringLiteral("--") : ClockText(seconds));
    // A locked worker stores no rest: in a row fresh from ShowQueue, CountDown then reads 0 and
    // skips it. Column 0 must already hold its item.
    if (seconds != -1)
        list_->item(row, 0)->setData(Qt::UserRole, seconds);
}

void CShelfQueueDlg::CountDown()
{
    for (int row = 0; row < list_->rowCount(); ++row) {
        const int seconds = list_->item(row, 0)->data(Qt::UserRole).toInt();
        if (seconds > 0)
            SetWorkerRow(row, seconds - 1);
    }
}

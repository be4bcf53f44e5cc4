#pragma once
// "升级队列": the shelf-upgrade workers and what is left of their rest,
// counted down by the page itself once a second. UI thread only.

#include <QTableWidget>
#include <QTimer>
#include <QWidget>

class MseShelfLevelUpList;

class CShelfQueueDlg final : public QWidget {
    Q_OBJECT
public:
    explicit CShelfQueueDlg(QWidget* parent = nullptr);
    void ShowQueue(const MseShelfLevelUpList& queue);
    // seconds: -1 a locked worker, 0 a free one, else its remaining rest.
    void SetWorkerRow(int row, int seconds);
    // One second of every worker's rest (the page's timer calls it).
    void CountDown();
    QTableWidget* List() const { return list_; }

private:
    QTableWidget* list_;
    QTimer timer_;
};

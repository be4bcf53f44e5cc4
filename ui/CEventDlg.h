#pragma once
// "事件列表": the engine's timed events by due time, at most 200 rows.
// UI thread only.

#include <QTableWidget>
#include <QWidget>

#include <vector>

struct TimedEvent;

class CEventDlg final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 200;

    explicit CEventDlg(QWidget* parent = nullptr);
    void ShowEvents(const std::vector<TimedEvent>& events);
    QTableWidget* List() const { return list_; }

private:
    QTableWidget* list_;
};

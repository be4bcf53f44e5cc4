#pragma once
// "收益统计": what the rounds earned, from history.db, per account or for
// all accounts, per day, week or month: charts of the gold gained and spent,
// the experience and praise gained and the welcomes, and a table (the rounds
// of one account, the sums per period of all accounts) that exports as CSV.
// The queries run on the thread pool, so that a year of a thousand accounts
// never holds the window up; the last one asked for is the one shown.

#include "history/HistoryExport.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QChart;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class UiCalls;

// What one query found, ready to show.
struct StatisticsData {
    std::vector<PeriodSum> sums;
    HistoryGrid table;
    std::string error;
};

struct StatisticsQuery {
    uint32_t uin = kAllAccounts;
    QDate from;
    QDate to;
    HistoryPeriod per = HistoryPeriod::Day;
};

// Reads history.db in folder: the query's sums, and its table.
StatisticsData LoadStatistics(const std::string& folder, const StatisticsQuery& query);

// A HistoryGrid as a read-only table: its first row is the header.
class HistoryGridModel final : public QAbstractTableModel {
public:
    void SetGrid(HistoryGrid grid);
    const HistoryGrid& Grid() const { return grid_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    HistoryGrid grid_;
};

class CStatisticsDlg final : public QDialog {
    Q_OBJECT
public:
    // folder: where history.db is; uins: the accounts to choose from; it
    // opens on `shown` (0: all accounts) and the 7 days up to today.
    CStatisticsDlg(std::string folder, const std::vector<uint32_t>& uins, uint32_t shown, QDate today,
                   QWidget* parent = nullptr);
    ~CStatisticsDlg() override;

    // Writes the shown table as CSV; false with `error` saying why.
    bool ExportTo(const QString& path, QString& error) const;
    StatisticsQuery Query() const;

    // What the tests look at.
    QComboBox* AccountBox() const { return account_; }
    QComboBox* PeriodBox() const { return period_; }
    QDateEdit* FromEdit() const { return from_; }
    QDateEdit* ToEdit() const { return to_; }
    const HistoryGridModel& Table() const { return model_; }
    const std::vector<PeriodSum>& Sums() const { return sums_; }
    QChart* GoldChart() const { return charts_[0]; }
    QLabel* StatusLine() const { return status_; }

signals:
    // A query's answer is shown.
    void Loaded();

private:
    void Reload();
    void Show(StatisticsData data);
    void ShowCharts();
    void AskExport();

    const std::string folder_;
    std::unique_ptr<UiCalls> calls_;
    // Answers of queries asked before the last one are dropped.
    uint64_t asked_ = 0;
    QComboBox* account_;
    QComboBox* period_;
    QDateEdit* from_;
    QDateEdit* to_;
    QPushButton* export_;
    QLabel* status_;
    QChart* charts_[3];
    QTableView* table_;
    HistoryGridModel model_;
    std::vector<PeriodSum> sums_;
};

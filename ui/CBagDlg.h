#pragma once
// "仓库": the warehouse's goods and their counts. UI thread only.

#include <QTableWidget>
#include <QWidget>

class CDataConfig;
class MseBagInfo;

class CBagDlg final : public QWidget {
    Q_OBJECT
public:
    explicit CBagDlg(const CDataConfig& data, QWidget* parent = nullptr);
    void ShowBag(const MseBagInfo& bag);
    QTableWidget* List() const { return list_; }

private:
    const CDataConfig& data_;
    QTableWidget* list_;
};

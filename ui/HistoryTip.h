#pragma once
// The tooltip beside an account's statistics line, which counts the
// current session only: today's and this week's sums of the account from
// history.db, read on the pool when the tooltip is asked for.

#include "history/HistoryStore.h"
#include "ui/UiDispatcher.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <optional>
#include <string>

class IClock;
class QWidget;

struct TipSums {
    std::optional<PeriodSum> today;
    std::optional<PeriodSum> week; // from the Monday of today's week
};

TipSums LoadTipSums(const std::string& folder, uint32_t uin, QDate today);
QString TipText(const TipSums& sums);

class HistoryTip final : public QObject {
public:
    // Watches `watched`, whose child it becomes; the clock outlives it.
    HistoryTip(QWidget& watched, std::string folder, const IClock& clock, uint32_t uin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& watched_;
    const std::string folder_;
    const IClock& clock_;
    const uint32_t uin_;
    UiCalls calls_;
};

/*
 * Answers a tooltip event with two sums read from the history store, without holding up the UI
 * thread. eventFilter settles the position and the date at once, the task opens a store of its own
 * and loads both sums, and the callback turns them into text and shows it at the remembered
 * position.
 */
#include "ui/HistoryTip.h"

#include "base/Clock.h"

#include <QDateTime>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {

// Each range asked for lies within one period, so the first sum is the one wanted; an empty list
// becomes nullopt, which Line words as no record yet.
std::optional<PeriodSum> Only(std::vector<PeriodSum> sums)
{
    if (sums.empty())
        return std::nullopt;
    return std::move(sums.front());
}

QString Line(const char* name, const std::optional<PeriodSum>& sum)
{
    const QString label = QString::fromUtf8(name);
    if (!sum)
        return label + QString::fromUtf8("还没有记录");
    const RoundRecord& t = sum->totals;
    // A perfect welcome counts on both sides of the slash: 3 perfect and 2 imperfect ones read
    // 3/5.
    return label + QString::fromUtf8("金币 %1，经验 %2，口碑 %3，完美迎宾/迎宾 %4/%5，%6 轮")
                       .arg(t.GoldGained())
                       .arg(t.ExpGained())
                       .arg(t.PraiseGained())
                       .arg(t.welcomesPerfect)
                       .arg(t.welcomesPerfect + t.welcomesImperfect)
                       .arg(sum->rounds);
}

} // namespace

TipSums LoadTipSums(const std::string& folder, uint32_t uin, QDate today)
{
    HistoryStore store;
    std::string message;
    // A store that doesn't open gives two empty sums, so the tip reads as it does for an account
    // without records.
    if (!store.Open(folder, message))
        return {};
    const std::string day = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: on a Thursday 1 - 4 goes back three days,
    // on a Monday none.
    const std::string monday = today.addDays(1 - today.dayOfWeek()).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    return {Only(store.Sums(uin, day, day, HistoryPeriod::Day)), Only(store.Sums(uin, monday, day, HistoryPeriod::Week))};
}

QString TipText(const TipSums& sums)
{
    return Line("今日：", sums.today) + QLatin1Char('\n') + Line("本周：", sums.week);
}

HistoryTip::HistoryTip(QWidget& watched, std::string folder, const IClock& clock, uint32_t uin)
    : QObject(&watched), watched_(watched), folder_(std::move(folder)), clock_(clock), uin_(uin)
{
    watched.installEventFilter(this);
}

bool HistoryTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &watched_ || event->type() != QEvent::ToolTip)
        return false;
    const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
    // The rounds are stamped by the program's clock, which may run fast.
    const QDate today = QDateTime::fromSecsSinceEpoch(clock_.NowSeconds()).date();
    calls_.Run<TipSums>([folder = folder_, uin = uin_, today] { return LoadTipSums(folder, uin, today); },
                        [this, at](TipSums sums) { QToolTip::showText(at, TipText(sums), &watched_); });
    // The event ends here, or the widget would go on to handle the tooltip itself.
    return true;
}

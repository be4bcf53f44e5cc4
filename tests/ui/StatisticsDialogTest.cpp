// "收益统计" as a person meets it, over a real history.db: where it opens,
// what the charts and the table show for one account and for all, that the
// last choice is the one shown, and the CSV of the shown table.

#include "history/HistoryStore.h"
#include "tests/history/HistoryFixtures.h"
#include "tests/support/TempDir.h"
#include "ui/CStatisticsDlg.h"
#include "ui/HistoryTip.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks the statistics dialog and the tip's sums against a history written once, before the first
// test. The five rounds are kept in written_, and expected gold is computed from them instead of
// being spelled out. The dialog loads asynchronously: a test attaches a spy to Loaded, changes a
// choice, and waits for the signal before it reads table or chart. Dates are reckoned from the
// current day, so a check that depends on the weekday or month works out its expectation.
constexpr uint32_t kA = 20260001;
constexpr uint32_t kB = 20260002;

// Local time. Noon is far from both midnights, so neither an hour's clock change nor the extra 60
// seconds of one sample can move a round into another day.
int64_t NoonOf(QDate day)
{
    return QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
}

// The gold bars of the chart: one value per period.
QList<qreal> GoldGained(const CStatisticsDlg& dialog)
{
    // An empty list stands for a chart without exactly one series, so a comparison with expected
    // bars fails instead of reading a missing series. The cast is unchecked and relies on that one
    // series being a bar series; only its first bar set is read.
    const auto series = dialog.GoldChart()->series();
    if (series.size() != 1)
        return {};
    const auto sets = static_cast<QAbstractBarSeries*>(series[0])->barSets();
    QList<qreal> values;
    for (int i = 0; i < sets[0]->count(); ++i)
        values << sets[0]->at(i);
    return values;
}

} // namespace

// The tests share one folder and one set of rounds, and after initTestCase they only read the
// history. The order of written_ matters, since tests pick rounds by index: 0 to 3 belong to kA
// from oldest to newest, 4 to kB.
class StatisticsDialogTest : public QObject {
    Q_OBJECT

    TempDir dir_;
    // Read once and handed to the dialogs, so rounds and date ranges keep agreeing even if
    // midnight passes during the run.
    const QDate today_ = QDate::currentDate();
    std::vector<RoundRecord> written_;

private slots:
    // QTest runs this once, before the first test function. If a check in it fails, the other
    // tests are not run.
    void initTestCase()
    {
        // A: two rounds today, one yesterday, one 8 days ago (outside the
        // first look); B: one today.
        written_ = {SampleRound(kA, NoonOf(today_.addDays(-8)), 1), SampleRound(kA, NoonOf(today_.addDays(-1)), 2),
                    SampleRound(kA, NoonOf(today_), 3), SampleRound(kA, NoonOf(today_) + 60, 4, RoundEnd::Stopped),
                    SampleRound(kB, NoonOf(today_), 5)};
        HistoryStore store;
        std::string message;
        QVERIFY2(store.Open(dir_.Path(), message), message.c_str());
        QVERIFY2(store.Write(written_, message), message.c_str());
    }

    // Follows the first look and then a change of account. Seven days include today, hence the
    // start at today - 6; the round from 8 days ago falls outside.
    void opensOnTheShownAccountAndTheLastSevenDays()
    {
        CStatisticsDlg dialog(dir_.Path(), {kA, kB}, kB, today_);
        // Attached after construction and still in time, because the answer is delivered through
        // the event loop, which first runs inside wait().
        QSignalSpy loaded(&dialog, &CStatisticsDlg::Loaded);
        QVERIFY(loaded.wait(5000));
        QCOMPARE(dialog.AccountBox()->currentText(), QString::number(kB));
        QCOMPARE(dialog.FromEdit()->date(), today_.addDays(-6));
        QCOMPARE(dialog.ToEdit()->date(), today_);
        QCOMPARE(dialog.Table().rowCount(), 1);
        QCOMPARE(GoldGained(dialog), QList<qreal>{qreal(written_[4].GoldGained())});

        // The other account: its rounds of the seven days, oldest first, and
        // a bar per day that has rounds.
        dialog.AccountBox()->setCurrentIndex(dialog.AccountBox()->findText(QString::number(kA)));
        QVERIFY(loaded.wait(5000));
        // Yesterday's round and the two of today; with oldest first, row 2 is the round that ended
        // as Stopped.
        QCOMPARE(dialog.Table().rowCount(), 3);
        // In the window's own words; the CSV keeps the machine names.
        QCOMPARE(dialog.Table().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("结束方式"));
        QCOMPARE(dialog.Table().data(dialog.Table().index(2, 3), Qt::DisplayRole).toString(), QString::fromUtf8("停止"));
        // Two bars for three rounds: yesterday's alone, then today's two added up. Days without
        // rounds get no bar.
        QCOMPARE(GoldGained(dialog), (QList<qreal>{qreal(written_[1].GoldGained()),
                                                   qreal(written_[2].GoldGained() + written_[3].GoldGained())}));
    }

    void allAccountsShowTheirSumsPerPeriodAndExportTheShownTable()
    {
        // 0 in place of an account number opens the dialog on the first entry of the account box,
        // the one for all accounts.
        CStatisticsDlg dialog(dir_.Path(), {kA, kB}, 0, today_);
        QSignalSpy loaded(&dialog, &CStatisticsDlg::Loaded);
        QVERIFY(loaded.wait(5000));
        QCOMPARE(dialog.AccountBox()->currentIndex(), 0);
        // Each change starts a new load and is awaited before the next, so a later wait cannot be
        // satisfied by an earlier answer. Thirty days back takes in the round from 8 days ago.
        dialog.FromEdit()->setDate(today_.addDays(-30));
        QVERIFY(loaded.wait(5000));
        dialog.PeriodBox()->setCurrentIndex(2); // per month
        QVERIFY(loaded.wait(5000));

        HistoryStore store;
        std::string message;
        QVERIFY2(store.Open(dir_.Path(), message), message.c_str());
        // Asks the store directly for the range and period now chosen in the dialog, which gives
        // the rows to expect without counting on how many months the rounds touch.
        const auto months = store.Sums(kAllAccounts, today_.addDays(-30).toString("yyyy-MM-dd").toStdString(),
                                       today_.toString("yyyy-MM-dd").toStdString(), HistoryPeriod::Month);
        QCOMPARE(dialog.Sums(), months);
        QCOMPARE(dialog.Table().rowCount(), static_cast<int>(months.size()));
        // The rounds may fall in one month or straddle two, so the bars are added up and compared
        // with the total of all five rounds.
        qreal gold = 0;
        for (qreal month : GoldGained(dialog))
            gold += month;
        int64_t expected = 0;
        for (const RoundRecord& round : written_)
            expected += round.GoldGained();
        QCOMPARE(gold, qreal(expected));

        const QString path = QString::fromStdString(dir_.File("shown.csv"));
        QString error;
        QVERIFY2(dialog.ExportTo(path, error), qPrintable(error));
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Opened without text mode, so the exported bytes are compared as written, line ends
        // included.
        QCOMPARE(csv.readAll().toStdString(), ToCsv(SumsGrid(months)));
        // The parent folder does not exist, so the export must return false and fill in the
        // reason.
        QVERIFY(!dialog.ExportTo(QString::fromStdString(dir_.File("no-such-folder/x.csv")), error));
        QVERIFY(!error.isEmpty());
    }

    // The constructor asks for kA, and the choice of kB follows before the event loop has run.
    // Only the answer for kB may be announced and shown.
    void theLastChoiceIsTheOneShown()
    {
        CStatisticsDlg dialog(dir_.Path(), {kA, kB}, kA, today_);
        QSignalSpy loaded(&dialog, &CStatisticsDlg::Loaded);
        // Two choices before any answer came: the first answer is dropped.
        dialog.AccountBox()->setCurrentIndex(dialog.AccountBox()->findText(QString::number(kB)));
        QVERIFY(loaded.wait(5000));
        // Gives a late answer to the first question time to arrive; the count below would then be
        // 2.
        QTest::qWait(200);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(dialog.Table().rowCount(), 1);
        QCOMPARE(dialog.Table().data(dialog.Table().index(0, 0), Qt::DisplayRole).toString(), QString::number(kB));
    }

    // Needs no dialog: the sums are loaded directly for the given day. The week begins on Monday,
    // so on a Monday only today's 2 rounds count, otherwise yesterday's makes 3.
    void thePanelsTipSumsTodayAndThisWeek()
    {
        const TipSums sums = LoadTipSums(dir_.Path(), kA, today_);
        QVERIFY(sums.today);
        QCOMPARE(sums.today->rounds, 2);
        QCOMPARE(sums.today->totals.GoldGained(), written_[2].GoldGained() + written_[3].GoldGained());
        // Yesterday counts in the week unless today is a Monday; 8 days ago never.
        QVERIFY(sums.week);
        QCOMPARE(sums.week->rounds, today_.dayOfWeek() == 1 ? 2 : 3);
        const QStringList lines = TipText(sums).split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QString::fromUtf8("今日：金币 %1，").arg(sums.today->totals.GoldGained())));
        QVERIFY(lines[1].endsWith(QString::fromUtf8("%1 轮").arg(sums.week->rounds)));
        // No round was written for kB + 1, so both lines must say so in words instead of showing
        // zeros.
        QCOMPARE(TipText(LoadTipSums(dir_.Path(), kB + 1, today_)),
                 QString::fromUtf8("今日：还没有记录\n本周：还没有记录"));
    }

    // Loaded has to come after a failed read as well, or whoever waits for it would wait in vain.
    // The status line then carries the message and the table stays empty.
    void aHistoryThatCannotBeReadIsSaid()
    {
        CStatisticsDlg dialog(dir_.File("missing-folder"), {kA}, kA, today_);
        QSignalSpy loaded(&dialog, &CStatisticsDlg::Loaded);
        QVERIFY(loaded.wait(5000));
        QVERIFY(dialog.StatusLine()->text().startsWith(QString::fromUtf8("收益记录无法读取：")));
        QCOMPARE(dialog.Table().rowCount(), 0);
    }
};

// Hands the arguments on to QTest and returns its result, 0 when all tests pass.
int RunStatisticsDialogTest(int argc, char** argv)
{
    StatisticsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StatisticsDialogTest.moc"

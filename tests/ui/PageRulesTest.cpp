// The tab pages: what each update shows and the countdowns.

#include "UiFixture.h"

#include "model/DisplayNames.h"
#include "model/FriendList.h"
#include "model/TimedEvent.h"
#include "ui/CBagDlg.h"
#include "ui/CBossDlg.h"
#include "ui/CEventDlg.h"
#include "ui/CShelfQueueDlg.h"
#include "ui/CTabSheet.h"
#include "ui/CUserListDlg.h"
#include "ui/CVendraUserDlg.h"
#include "ui/LogLines.h"
#include "ui/ReportList.h"

#include <MsePacket.pb.h>

#include <QLabel>
#include <QTest>


namespace {

// Each slot builds a page or widget of its own, hands it messages, structs or lines holding edge
// values, and reads the result back, mostly as table text through this helper. Countdowns are
// stepped by calling CountDown directly, so no test waits for real seconds. The pages that need
// game records share GameData(), and some expected values and unknown ids are looked up there so
// that they follow the table. The widgets need a QApplication, which the caller of
// RunPageRulesTest must have created.
QString Cell(const QTableWidget* list, int row, int column)
{
    return CellText(list, row, column);
}

// Expected Chinese text is written as UTF-8 bytes in the source and has to be decoded before it is
// compared.
QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Any record of the goods table that is not a shelf: a decoration here.
int32_t NotAShelf()
{
    for (const auto& [id, record] : GameData().GoodsTable())
        if (record.type != CDataConfig::kShelfType)
            return id;
    // Reached when the table holds nothing but shelves, or nothing at all.
    return 0;
}

// Counts up from 1 to the first id without a record: with 1 and 2 taken it gives 3. Searching
// keeps the "unknown" cases unknown when guests are added to the table.
int32_t UnknownGuest()
{
    int32_t id = 1;
    while (GameData().FindSpecialGuest(id) != nullptr)
        ++id;
    return id;
}

} // namespace

class PageRulesTest : public QObject {
    Q_OBJECT

private slots:
    // A store count of 3 marks rows 0 to 2 as owned. Luxury belongs to the last owned store, so
    // row 2 carries it and row 1 stays blank.
    void playerMarksOwnedStoresAndTheLuxuryOfTheLastOne()
    {
        CVendraUserDlg page(GameData(), {});
        MsePlayerInfo player;
        player.set_name("<b>店长</b>");
        player.set_mapcnt(3);
        player.set_comfortlvl(2);
        player.set_comfortlvlmax(9);
        player.set_comfortaddexp(15);
        page.ShowPlayer(player, -1);
        for (int row = 0; row < CVendraUserDlg::kStores; ++row)
            QCOMPARE(Cell(page.StoreList(), row, 1), Utf8(row < 3 ? "已收购" : "--"));
        QCOMPARE(Cell(page.StoreList(), 2, 4), Utf8("[ 2/9 ] [迎客经验 +15%]"));
        QCOMPARE(Cell(page.StoreList(), 1, 4), QString());
        // A name from the server is text, never markup.
        QCOMPARE(page.NameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(page.NameLabel()->text(), Utf8("<b>店长</b>"));
    }

    // Records the geometry of all labels with short values, then again with very long ones, and
    // requires both lists to be equal.
    void thePlayerLabelsKeepTheirPlacesWhateverTheValues()
    {
        CVendraUserDlg page(GameData(), {});
        page.resize(700, 420);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Both calls walk the children in the same order, so the lists compare label by label, and
        // a label added or removed would also show as a difference.
        const auto places = [&page] {
            QList<QRect> rects;
            for (const QLabel* label : page.findChildren<QLabel*>())
                rects << label->geometry();
            return rects;
        };
        MsePlayerInfo player;
        player.set_name("店长");
        player.set_money(5);
        player.set_exp(1);
        player.set_expmax(10);
        page.ShowPlayer(player, 0);
        // Layout changes are posted as events; without delivering them the old geometry would be
        // read.
        QCoreApplication::processEvents();
        const QList<QRect> shortValues = places();
        const QString longName = Utf8("一位名字长得放不下的超级店长大人");
        player.set_name(longName.toStdString());
        // The largest value a signed 32-bit number holds, hence the longest positive amount. It
        // must still fit uncut, which is why no tooltip is expected for it.
        player.set_money(2147483647);
        player.set_exp(123456789);
        player.set_expmax(987654321);
        page.ShowPlayer(player, 0);
        QCoreApplication::processEvents();
        QCOMPARE(places(), shortValues);
        // What does not fit is cut, and shown whole where the pointer rests.
        QVERIFY(page.NameLabel()->text() != longName);
        QCOMPARE(page.NameLabel()->toolTip(), longName);
        QCOMPARE(page.GoldLabel()->text(), QStringLiteral("2147483647"));
        QVERIFY(page.GoldLabel()->toolTip().isEmpty());
    }

    // The proportion check multiplies crosswise to avoid division: with least widths of 20 and 50,
    // columns of 150 and 375 give 375 * 20 - 150 * 50 = 0. Its tolerance, the sum of the two least
    // widths, allows each column one pixel of rounding.
    void aWideListSharesItsWidthAmongItsColumns()
    {
        QWidget page;
        QTableWidget* list = MakeListPage(&page, {{"编号", 20}, {"名字", 50}, {"数量", 50}});
        // Taken before the page is shown, while the columns still have the widths they were made
        // with. These are the lower bounds for the rest of the test.
        const QList<int> least = {list->columnWidth(0), list->columnWidth(1), list->columnWidth(2)};
        page.resize(900, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        int sum = 0;
        for (int column = 0; column < 3; ++column) {
            QVERIFY(list->columnWidth(column) > least[column]);
            sum += list->columnWidth(column);
        }
        // The sum must match exactly, so pixels lost to rounding have to be given to some column.
        QCOMPARE(sum, list->viewport()->width());
        // In the proportions of their own widths, not the last one taking all.
        QVERIFY(qAbs(list->columnWidth(1) * least[0] - list->columnWidth(0) * least[1]) <= least[0] + least[1]);
        // Narrower than their sum, they keep their own widths and scroll.
        page.resize(100, 300);
        QCoreApplication::processEvents();
        for (int column = 0; column < 3; ++column)
            QCOMPARE(list->columnWidth(column), least[column]);
    }

    // The number shown is the item's place in the scene counted from 1, with other goods included.
    // The decoration in front takes 1 and gets no row, so the two shelves show 2 and 3.
    void shelvesAreNumberedByPositionWithLevelGoodsAndPowerUps()
    {
        CVendraUserDlg page(GameData(), {});
        MseMapInfo scene;
        scene.set_mapindex(1);
        scene.add_items()->set_propid(NotAShelf());
        ItemOnMap* plain = scene.add_items();
        plain->set_id("a");
        plain->set_propid(10205);
        plain->set_goodsid(30001);
        plain->set_goodscount(7);
        ItemOnMap* inlaid = scene.add_items();
        inlaid->set_id("b");
        inlaid->set_propid(10001);
        // Both power-up entries name shelf "b". The goods 30002 of the first must not appear,
        // since the second takes its place.
        ShelfPowerUp* early = scene.add_powerup();
        early->set_id("b");
        early->add_items(30002);
        ShelfPowerUp* late = scene.add_powerup(); // replaces the one before
        late->set_id("b");
        // A zero is an empty slot and adds no text, so the cell holds just the one name with the
        // space that follows it.
        late->add_items(0);
        late->add_items(30001);
        page.ShowScene(scene);
        QCOMPARE(page.ShelfList()->rowCount(), 2);
        QCOMPARE(Cell(page.ShelfList(), 0, 0), QStringLiteral("2"));
        QCOMPARE(Cell(page.ShelfList(), 1, 0), QStringLiteral("3"));
        QCOMPARE(Cell(page.ShelfList(), 0, 2), QStringLiteral("5"));
        QCOMPARE(Cell(page.ShelfList(), 0, 3), Utf8("苹果"));
        // The stock limit comes from the table, so a change of the game data does not break this
        // check.
        QCOMPARE(Cell(page.ShelfList(), 0, 4), QStringLiteral("7/%1").arg(GameData().Goods(10205).maxCount));
        // No power-up entry names shelf "a", which gives dashes and not an empty cell.
        QCOMPARE(Cell(page.ShelfList(), 0, 5), QStringLiteral("--"));
        QCOMPARE(Cell(page.ShelfList(), 1, 5), Utf8("苹果 "));
    }

    void aStoreNeverLoadedShowsNotLoaded()
    {
        MseMapInfo stored;
        stored.set_mapindex(0);
        stored.add_items()->set_propid(10001);
        // Selecting a row makes the page ask this function for the store. It knows store 0 alone;
        // an empty optional stands for a store that was not loaded. The message is captured by
        // copy.
        CVendraUserDlg page(GameData(), [stored](int index) {
            return index == 0 ? std::optional<MseMapInfo>(stored) : std::nullopt;
        });
        page.StoreList()->selectRow(4);
        QCOMPARE(page.ShelfList()->rowCount(), 1);
        // The placeholder fills a row of its own, with no shelf number.
        QCOMPARE(Cell(page.ShelfList(), 0, 0), QString());
        QCOMPARE(Cell(page.ShelfList(), 0, 1), Utf8("未加载"));
        page.StoreList()->selectRow(0);
        QCOMPARE(Cell(page.ShelfList(), 0, 1), QString::fromStdString(GameData().Goods(10001).name));
    }

    void eventListStopsAt200Rows()
    {
        CEventDlg page;
        // All 250 events belong to store 1, whose name goes in brackets before the text. Only 200
        // may become rows.
        std::vector<TimedEvent> events(250, TimedEvent{TimedEvent::kCustomersArrive, 0, {}, 1});
        // A type the page has no text for still keeps its row.
        events[1].type = 9;
        page.ShowEvents(events);
        QCOMPARE(page.List()->rowCount(), 200);
        QCOMPARE(Cell(page.List(), 0, 2), QString::fromStdString("[" + DisplayNames::StoreName(1) + "]下一批顾客"));
        QCOMPARE(Cell(page.List(), 1, 2), Utf8("未知"));
    }

    // The end time is used as seconds left: 3661 is 3600 + 60 + 1, shown as 01:01:01, and one step
    // later 01:01:00. The worker with 1 second left is resting and turns idle on that step, while
    // 0 is idle from the start.
    void workersCountDownToIdle()
    {
        CShelfQueueDlg page;
        MseShelfLevelUpList queue;
        for (int seconds : {3661, 1, 0}) {
            ShelfLevelUpDetail* worker = queue.add_details();
            worker->set_open(true);
            worker->set_endtime(seconds);
        }
        // A closed place comes after the three open ones and must not be taken for an idle worker.
        queue.add_details()->set_open(false);
        page.ShowQueue(queue);
        QCOMPARE(Cell(page.List(), 0, 2), QStringLiteral("01:01:01"));
        QCOMPARE(Cell(page.List(), 1, 1), Utf8("工人休息中"));
        QCOMPARE(Cell(page.List(), 2, 1), Utf8("空闲"));
        QCOMPARE(Cell(page.List(), 3, 1), Utf8("未解锁"));
        QCOMPARE(Cell(page.List(), 3, 2), QStringLiteral("--"));
        page.CountDown();
        QCOMPARE(Cell(page.List(), 0, 2), QStringLiteral("01:01:00"));
        QCOMPARE(Cell(page.List(), 1, 1), Utf8("空闲"));
        QCOMPARE(Cell(page.List(), 1, 2), QStringLiteral("--"));
    }

    // The first CountDown shows the full 90 seconds, so the label shows a value before taking one
    // off. The 90th call shows 1, and the calls after that leave it there: 101 calls in all end on
    // 00:00:01.
    void tycoonResetCountsDownAndUnknownTycoonsShowUnknown()
    {
        CBossDlg page(GameData());
        MseActivetyGuest tycoons;
        tycoons.set_curcnt(1);
        tycoons.set_cntmax(3);
        tycoons.set_freshtime("90");
        tycoons.add_randguest(10000002);
        tycoons.add_randguest(UnknownGuest());
        // States pair with tycoons by position: 1 is welcomed, 0 is not. The third has no partner
        // and must not add a row.
        for (int state : {1, 0, 1}) // one more state than tycoons
            tycoons.add_randgueststate(state);
        page.ShowTycoons(tycoons);
        QVERIFY(page.TimerRunning());
        QCOMPARE(page.TycoonList()->rowCount(), 2);
        QCOMPARE(Cell(page.TycoonList(), 0, 0), Utf8("金掌柜"));
        QCOMPARE(Cell(page.TycoonList(), 0, 2), Utf8("[金币 +2000 ][经验 +300 ]"));
        QCOMPARE(Cell(page.TycoonList(), 0, 3), Utf8("已迎接"));
        QCOMPARE(Cell(page.TycoonList(), 1, 0), Utf8("未知"));
        QCOMPARE(Cell(page.TycoonList(), 1, 1), QString());
        QCOMPARE(Cell(page.TycoonList(), 1, 3), Utf8("未迎接"));
        // The page's own timer is running, but no events are processed in this test, so these
        // direct calls are the sole steps.
        page.CountDown();
        QCOMPARE(page.ResetLabel()->text(), Utf8("重置时间：00:01:30"));
        for (int tick = 0; tick < 100; ++tick)
            page.CountDown();
        QCOMPARE(page.ResetLabel()->text(), Utf8("重置时间：00:00:01"));
    }

    // Common guests arrive as 0, unknown, 10000002 and are shown backwards without the 0, giving
    // rows 0 and 1. The super guests follow, also backwards: 10000003 in row 2, then 10000002 in
    // row 3. The same guest may thus stand in both groups.
    void friendlinessListsCommonAboveSuperEachReversed()
    {
        CBossDlg page(GameData());
        MseFriendPointInfo info;
        for (int32_t id : {10000002, 10000003})
            info.add_superguestinfo()->set_guestid(id);
        info.add_commonguestinfo()->set_guestid(0); // no row
        info.add_commonguestinfo()->set_guestid(UnknownGuest());
        BossFriendInfo* known = info.add_commonguestinfo();
        known->set_guestid(10000002);
        known->set_curlvl(2);
        known->set_curvalue(5);
        known->set_maxvalue(10);
        // 3660 seconds are one hour and one minute.
        known->set_lasttime(3660);
        known->set_awardtimes(3);
        page.ShowFriendPoints(info);
        QCOMPARE(page.FriendlinessList()->rowCount(), 4);
        QCOMPARE(Cell(page.FriendlinessList(), 0, 0), Utf8("金掌柜"));
        QCOMPARE(Cell(page.FriendlinessList(), 0, 1), Utf8("2级[ 5/10 ]"));
        QCOMPARE(Cell(page.FriendlinessList(), 0, 3), Utf8("01小时01分钟"));
        QCOMPARE(Cell(page.FriendlinessList(), 0, 4), Utf8("3次"));
        QCOMPARE(Cell(page.FriendlinessList(), 1, 0), Utf8("未知"));
        QCOMPARE(Cell(page.FriendlinessList(), 2, 0), Utf8("金少东家"));
        QCOMPARE(Cell(page.FriendlinessList(), 3, 0), Utf8("金掌柜"));
    }

    void theTabSheetHoldsSixteenPagesAtMost()
    {
        CTabSheet tabs;
        for (int page = 0; page < CTabSheet::kMaxPages; ++page)
            QVERIFY(tabs.AddPage(new QWidget(&tabs), QString::number(page)));
        // The page over the limit stays on the stack, as the sheet is expected to refuse it and
        // the test keeps it.
        QWidget extra;
        QVERIFY(!tabs.AddPage(&extra, QStringLiteral("17")));
        QCOMPARE(tabs.count(), CTabSheet::kMaxPages);
    }

    // Stored lines must come back byte for byte, whatever their place in a chunk.
    void logLinesKeepEveryLineWholeAcrossChunks()
    {
        LogLines lines;
        // Longer than a whole chunk by 10 bytes, so it cannot fit into one of the usual size.
        const std::string big(LogLines::kChunkBytes + 10, 'x');
        // The first line is 23 bytes in UTF-8, so with the second the text stands 7 bytes short of
        // a chunk. The empty line and the 3-byte character then fall close to the boundary, and
        // the oversized line crosses it. The last line checks that ordinary appending goes on
        // afterwards.
        const std::vector<std::string> written = {"[09:05:07] 欢迎使用", std::string(LogLines::kChunkBytes - 30, 'a'), "",
                                                  "短", big, "after"};
        for (const std::string& line : written)
            lines.Append(line);
        QCOMPARE(lines.Count(), written.size());
        for (size_t i = 0; i < written.size(); ++i)
            QVERIFY(lines.Line(i) == written[i]);
        lines.Clear();
        QCOMPARE(lines.Count(), size_t{0});
        // Numbering starts at 0 again after clearing, and the storage can be used anew.
        lines.Append("again");
        QVERIFY(lines.Line(0) == "again");
    }
};

// Gives zero when all slots pass, so a caller can combine it with the results of other test
// classes.
int RunPageRulesTest(int argc, char** argv)
{
    PageRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageRulesTest.moc"

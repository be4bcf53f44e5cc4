// The settings dialog: what a fresh account shows, the checks of every
// number with their messages, the grid and the tycoon lists as saved, and
// that neither a cancel nor a failed save changes config.xml or the record;
// the shown values copied to other accounts chosen in the list.

#include "UiFixture.h"

#include "../support/FailingFileOps.h"

#include "config/CGameConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <memory>

namespace {

// Exercises the settings dialog against a real config.xml in a temporary folder, with file
// operations that can be told to fail. Before a test function runs, init builds the folder, the
// file operations and the config and saves a first record for kUin; cleanup takes them down again,
// so no test sees another's changes. A test changes widgets reached through pointers to
// AccountSettings members, then clicks save or rejects. Results are read back from the config in
// memory, from the file's bytes, or through a second CGameConfig that loads the file anew.
// Messages go to a PromptRecorder, which must exist before the click that causes them.
constexpr uint32_t kUin = 12345678;
// These two are the possible targets of a copy: kLoggedIn is handed to the dialog's constructor,
// while kSaved is known only through the config.
constexpr uint32_t kLoggedIn = 22222222;
constexpr uint32_t kSaved = 33333333;
using S = AccountSettings;

// A shelf the store does not sell still has an item in the grid, but one without the
// user-checkable flag. The flag, not the check state, therefore tells whether a box is offered.
bool Checkable(const QTableWidget& grid, int row, int column)
{
    return (grid.item(row, column)->flags() & Qt::ItemIsUserCheckable) != 0;
}

} // namespace

// The three members depend on one another: config works through *ops and on files inside dir. They
// are held by pointer so that init can make them anew for each test function and each data row.
class SettingsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    // Starts with Step::None, so saves work until a test sets `failing`. The config keeps using
    // this same object, which is why a change made after its construction still takes effect.
    std::unique_ptr<FailingFileOps> ops;
    std::unique_ptr<CGameConfig> config;

    // Valid only between init and cleanup, as it dereferences dir.
    std::string ConfigPath() const { return dir->File("config.xml"); }

private slots:
    // QTest calls this before each test function, and before each row of a data-driven one. It
    // leaves a file on disk that already holds the record of kUin, so later byte comparisons start
    // from a saved state.
    void init()
    {
        dir = std::make_unique<TempDir>();
        ops = std::make_unique<FailingFileOps>(FailingFileOps::Step::None);
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Load below would otherwise risk reading an incomplete file.
        std::ofstream(ConfigPath()) << "<main><users id=\"0\" passwd=\"\" /><etc /></main>";
        config = std::make_unique<CGameConfig>(ConfigPath(), dir->File("key"), *ops);
        QCOMPARE(config->Load(), 0);
        // Called for its effect, with the result dropped: the account has its default record
        // before the save that sets the starting file.
        config->GetSettings(kUin);
        QCOMPARE(config->Save(), 0);
    }

    // Releases in the reverse order of init: the config goes before the file operations it refers
    // to, and the folder goes last, once nothing uses its files.
    void cleanup()
    {
        config.reset();
        ops.reset();
        dir.reset();
    }

    void aFreshAccountShowsItsDefaultsAndEveryOfferedShelf()
    {
        CSettingDlg dialog(*config, kUin);
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("12345678 - 设置"));
        QVERIFY(dialog.LowFirst()->isChecked());
        QVERIFY(!dialog.Box(&S::check_auto_boss)->isChecked());
        // All seven tycoon lists hang on check_auto_boss, which was just seen to be off, so none
        // of them may be open for a choice yet.
        for (auto field : {&S::boss_haide, &S::boss_qiaoba, &S::boss_maowang, &S::boss_qiu, &S::boss_duola,
                           &S::boss_first, &S::boss_shop})
            QVERIFY(!dialog.List(field)->isEnabled());
        QCOMPARE(dialog.Edit(&S::rescan_interval)->text(), QStringLiteral("20"));
        const QTableWidget& grid = *dialog.Grid();
        QCOMPARE(grid.rowCount(), 6);
        QCOMPARE(grid.columnCount(), 8);
        QCOMPARE(grid.horizontalHeaderItem(7)->text(), QString::fromUtf8("奢侈架"));
        // Counts the boxes while checking them, because a loop over checkable cells alone would
        // also pass on a grid that offers none.
        int boxes = 0;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 8; ++column)
                if (Checkable(grid, row, column)) {
                    ++boxes;
                    QCOMPARE(grid.item(row, column)->checkState(), Qt::Checked);
                }
        // Six stores with five boxes each, the name box in column 0 and four shelves, make 30 of
        // the 48 cells. Store 0, for example, has columns 0 to 4, and store 3 has columns 0 and 4
        // to 7.
        QCOMPARE(boxes, 6 * 5);
        // Store 0 sells no sports, electronics or luxury; stores 3 to 5 no fruit, drinks or vegetables.
        for (int column : {5, 6, 7})
            QVERIFY(!Checkable(grid, 0, column));
        for (int row : {3, 4, 5})
            for (int column : {1, 2, 3})
                QVERIFY(!Checkable(grid, row, column));
        // The level range follows its switch, the tycoon lists theirs.
        dialog.Box(&S::check_auto_shelf_levelup)->click();
        QVERIFY(!dialog.Edit(&S::shelf_level_low)->isEnabled());
        // click() toggles and does not set, so the result depends on the starting state. This box
        // was seen to be off above, and one click turns it on.
        dialog.Box(&S::check_auto_boss)->click();
        QVERIFY(dialog.List(&S::boss_shop)->isEnabled());
        // Alone, there is nobody to copy the settings to.
        QCOMPARE(dialog.Others()->count(), 0);
    }

    void theGridShowsEveryStoreAndShelfWithoutScrolling()
    {
        // With other accounts to copy to, the dialog is at its tallest.
        config->GetSettings(kSaved);
        CSettingDlg dialog(*config, kUin, nullptr, {kLoggedIn});
        // Row and column positions mean something only after layout, so the dialog is shown and
        // its exposure awaited before anything is measured.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QTableWidget& grid = *dialog.Grid();
        const int last = grid.rowCount() - 1;
        // Measured in viewport pixels: the top of the last row plus its height is its bottom edge,
        // which must not lie below the visible area.
        QVERIFY2(grid.rowViewportPosition(last) + grid.rowHeight(last) <= grid.viewport()->height(),
                 "the last store is cut off");
        // The right edge of column 7, the last of the eight. It is compared for equality, so both
        // an overhang and a gap fail.
        const int right = grid.columnViewportPosition(7) + grid.columnWidth(7);
        // The columns fill the grid: none is cut off, no strip is left blank.
        QCOMPARE(right, grid.viewport()->width());
        QVERIFY(!grid.verticalScrollBar()->isVisible());
        QVERIFY(!grid.horizontalScrollBar()->isVisible());
    }

    // Covers the whole copy: which accounts are offered, which values travel, and which stay with
    // the target. The file is loaded by a second config at the end, so the copy is proved on disk
    // and not just in memory.
    void theShownValuesGoToTheCheckedAccountsOnly()
    {
        // kUin is put among the saved accounts here and among the logged-in ones below, yet the
        // dialog must not offer an account as a target for its own settings. That leaves two
        // entries out of four mentions.
        config->saved_accounts[kSaved] = "";
        config->saved_accounts[kUin] = "";
        AccountSettings& savedRecord = config->GetSettings(kSaved);
        // Set through the reference before the save, so the 0 is in the file too. A copy that
        // replaced the whole record would bring along the value of kUin.
        savedRecord.get_qzone = 0; // not in the dialog: stays the account's own
        QCOMPARE(config->Save(), 0);
        CSettingDlg dialog(*config, kUin, nullptr, {kLoggedIn, kUin});
        QListWidget& others = *dialog.Others();
        QCOMPARE(others.count(), 2);
        QCOMPARE(others.item(0)->text(), QString::fromUtf8("22222222（已登录）"));
        QCOMPARE(others.item(1)->text(), QStringLiteral("33333333"));
        QCOMPARE(others.item(0)->checkState(), Qt::Unchecked);
        others.item(1)->setCheckState(Qt::Checked);
        dialog.Edit(&S::rescan_interval)->setText(QStringLiteral("7"));
        dialog.Box(&S::check_auto_boss)->click();
        // Column 0 is the store's name box, so this switches off store 2 as a whole and shows up
        // as vendra_shelf[2] == 0 in the copy.
        dialog.Grid()->item(2, 0)->setCheckState(Qt::Unchecked);
        dialog.SaveButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.CopiedTo() == std::vector<uint32_t>{kSaved});
        // Being listed is not enough to get a record: the entry of kLoggedIn stayed unchecked, so
        // the save must not have created one.
        QCOMPARE(config->account_settings.count(kLoggedIn), size_t(0));
        CGameConfig reread(ConfigPath(), dir->File("key"));
        QCOMPARE(reread.Load(), 0);
        const AccountSettings& copied = reread.GetSettings(kSaved);
        // The target's own number must survive the copy; taking over the uin of kUin would leave
        // two records for one account.
        QCOMPARE(copied.uin, kSaved);
        QCOMPARE(copied.rescan_interval, 7);
        QCOMPARE(copied.check_auto_boss, 1);
        QCOMPARE(copied.vendra_shelf[2], 0);
        QCOMPARE(copied.first_time, 0);
        QCOMPARE(copied.get_qzone, 0);
        QCOMPARE(reread.GetSettings(kUin).rescan_interval, 7);
    }

    // Copying and saving stand or fall together. With the rename refused, CopiedTo stays empty and
    // no target keeps the new values.
    void aFailedSaveCopiesToNobody()
    {
        config->saved_accounts[kSaved] = "";
        QCOMPARE(config->Save(), 0);
        const std::string before = FileBytes(ConfigPath());
        PromptRecorder prompts;
        CSettingDlg dialog(*config, kUin, nullptr, {kLoggedIn});
        // A copy of the whole map, not of single records, so a record newly added for a target
        // would be noticed as well as a changed one.
        const auto records = config->account_settings;
        dialog.show();
        for (int row = 0; row < dialog.Others()->count(); ++row)
            dialog.Others()->item(row)->setCheckState(Qt::Checked);
        dialog.Edit(&S::rescan_interval)->setText(QStringLiteral("7"));
        // Set only now, since the save at the top of the test has to succeed to give the file its
        // comparison state.
        ops->failing = FailingFileOps::Step::Rename;
        dialog.SaveButton()->click();
        QCOMPARE(prompts.texts.size(), 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.CopiedTo().empty());
        QCOMPARE(FileBytes(ConfigPath()), before);
        QVERIFY(config->account_settings == records);
    }

    // The number in each row is an index into the `fields` array of the test below: 0 and 1 have a
    // range of their own, 2 to 4 take any 32-bit integer. New rows and the array must be kept in
    // step.
    void badNumbersAreToldAndNothingIsSaved_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString integer = QString::fromUtf8("请输入一个整数。");
        const QString interval = QString::fromUtf8("请输入一个在 0 和 99999 之间的整数。");
        const QString percent = QString::fromUtf8("请输入一个在 0 和 100 之间的整数。");
        QTest::newRow("interval above") << 0 << QStringLiteral("100000") << interval;
        QTest::newRow("interval below") << 0 << QStringLiteral("-1") << interval;
        QTest::newRow("percent above") << 1 << QStringLiteral("101") << percent;
        QTest::newRow("percent below") << 1 << QStringLiteral("-5") << percent;
        QTest::newRow("letters") << 2 << QStringLiteral("abc") << integer;
        QTest::newRow("a fraction") << 2 << QStringLiteral("1.5") << integer;
        QTest::newRow("empty") << 3 << QString() << integer;
        // 99999999999 is all digits but exceeds 2147483647, the largest int32_t, so it must be
        // refused rather than wrapped or cut.
        QTest::newRow("past 32 bits") << 3 << QStringLiteral("99999999999") << integer;
        QTest::newRow("trailing junk") << 4 << QStringLiteral("12x") << integer;
    }
    void badNumbersAreToldAndNothingIsSaved()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Pointers to members serve both to find the edit in the dialog and to name the setting.
        // The order is fixed by the indices in the data rows.
        int32_t S::*const fields[] = {&S::rescan_interval, &S::less_percent, &S::buy_goods_num,
                                      &S::bad_group_buy_pause, &S::shelf_levelup_money_limit};
        const std::string before = FileBytes(ConfigPath());
        // Taken by value on purpose: a reference would make the last check compare the record with
        // itself.
        const AccountSettings record = config->GetSettings(kUin);
        PromptRecorder prompts;
        CSettingDlg dialog(*config, kUin);
        dialog.show();
        dialog.Edit(fields[field])->setText(typed);
        dialog.SaveButton()->click();
        // Comparing the whole list also demands that a single bad number brings exactly one
        // message.
        QCOMPARE(prompts.texts, QStringList{message});
        QVERIFY(dialog.isVisible());
        // The cursor is put on the field at fault. QWidget::focusWidget reports the dialog's focus
        // child even if the window itself is not active, so no window manager is needed for this.
        QCOMPARE(dialog.focusWidget(), dialog.Edit(fields[field]));
        QCOMPARE(FileBytes(ConfigPath()), before);
        QVERIFY(config->GetSettings(kUin) == record);
    }

    // The counterpart to the bad numbers: 100000 is refused there while 99999 passes here, and -5
    // is refused as a percentage while 0 passes. Together they pin both ranges as inclusive.
    void theBoundsThemselvesAreSaved()
    {
        CSettingDlg dialog(*config, kUin);
        dialog.Edit(&S::rescan_interval)->setText(QStringLiteral("99999"));
        dialog.Edit(&S::less_percent)->setText(QStringLiteral("0"));
        dialog.SaveButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        CGameConfig reread(ConfigPath(), dir->File("key"));
        QCOMPARE(reread.Load(), 0);
        QCOMPARE(reread.GetSettings(kUin).rescan_interval, 99999);
        QCOMPARE(reread.GetSettings(kUin).less_percent, 0);
        // A successful save also clears first_time, so the account no longer counts as fresh.
        QCOMPARE(reread.GetSettings(kUin).first_time, 0);
    }

    // Clears every offered box first, so that what is 1 afterwards comes from the boxes checked
    // here and not from the defaults, which are all on.
    void aStoreRowSavesItsNameBoxAndItsShelvesOnly()
    {
        CSettingDlg dialog(*config, kUin);
        QTableWidget& grid = *dialog.Grid();
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 8; ++column)
                if (Checkable(grid, row, column))
                    grid.item(row, column)->setCheckState(Qt::Unchecked);
        // Store 1 offers columns 2 to 5: drinks, vegetables, daily goods, sports.
        for (int column : {0, 2, 4})
            grid.item(1, column)->setCheckState(Qt::Checked);
        dialog.SaveButton()->click();
        const AccountSettings& saved = config->GetSettings(kUin);
        QCOMPARE(saved.vendra_shelf[1], 1);
        QCOMPARE(saved.vendra_shelf[0], 0);
        for (int kind = 0; kind < 7; ++kind)
            QCOMPARE(saved.shelf_type[S::ShelfTypeIndex(1, kind)], kind == 1 || kind == 2 ? 1 : 0);
    }

    // The saved value is the index in the list: entries 0 to 5 are the stores and entry 6 is the
    // newest one. Both ends are saved in turn.
    void theStoreListOffersSixStoresAndTheNewestWhichSavesSix()
    {
        CSettingDlg dialog(*config, kUin);
        QComboBox* shop = dialog.List(&S::boss_shop);
        QCOMPARE(shop->count(), 7);
        QCOMPARE(shop->itemText(0), QString::fromUtf8("[1 店]水果妹便利店"));
        QCOMPARE(shop->itemText(5), QString::fromUtf8("[6 店]豪爵超级商厦"));
        QCOMPARE(shop->itemText(6), QString::fromUtf8("最新店铺"));
        shop->setCurrentIndex(0);
        dialog.HighFirst()->setChecked(true);
        dialog.SaveButton()->click();
        QCOMPARE(config->GetSettings(kUin).boss_shop, 0);
        QCOMPARE(config->GetSettings(kUin).low_shelf_first, 0);
        // The first dialog closed when its save was accepted, so the second choice is made in a
        // new one over the same config.
        CSettingDlg again(*config, kUin);
        again.List(&S::boss_shop)->setCurrentIndex(6);
        again.SaveButton()->click();
        QCOMPARE(config->GetSettings(kUin).boss_shop, 6);
    }

    // Typed and clicked values live in the widgets until a save, so rejecting must leave the
    // record in memory as untouched as the file.
    void cancelAfterChangesLeavesFileAndRecord()
    {
        const std::string before = FileBytes(ConfigPath());
        const AccountSettings record = config->GetSettings(kUin);
        CSettingDlg dialog(*config, kUin);
        dialog.Edit(&S::rescan_interval)->setText(QStringLiteral("5"));
        dialog.Box(&S::check_auto_help)->click();
        dialog.reject();
        QCOMPARE(FileBytes(ConfigPath()), before);
        QVERIFY(config->GetSettings(kUin) == record);
    }

    // Step values travel as int, a type QTest can already store in a column, and are cast back in
    // the test.
    void aFailedSaveIsToldAndNeitherFileNorRecordChange_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("disk full") << int(FailingFileOps::Step::Write);
        QTest::newRow("sync fails") << int(FailingFileOps::Step::Sync);
        QTest::newRow("rename refused") << int(FailingFileOps::Step::Rename);
    }
    // Follows one dialog through two failed saves and a good one. The dialog must stay open with
    // the typed 7 in place, as the last click saves it without typing again.
    void aFailedSaveIsToldAndNeitherFileNorRecordChange()
    {
        QFETCH(int, step);
        const std::string before = FileBytes(ConfigPath());
        const AccountSettings record = config->GetSettings(kUin);
        PromptRecorder prompts;
        CSettingDlg dialog(*config, kUin);
        dialog.show();
        dialog.Edit(&S::rescan_interval)->setText(QStringLiteral("7"));
        ops->failing = static_cast<FailingFileOps::Step>(step);
        dialog.SaveButton()->click();
        QCOMPARE(prompts.texts.size(), 1);
        QVERIFY(prompts.texts[0].startsWith(QString::fromUtf8(CGameConfig::kSaveFailedText)));
        // The fixed text alone is not enough: more than ten further characters must follow it,
        // which leaves room for the reason of the failure.
        QVERIFY(prompts.texts[0].size() > QString::fromUtf8(CGameConfig::kSaveFailedText).size() + 10);
        QVERIFY(dialog.isVisible());
        QCOMPARE(FileBytes(ConfigPath()), before);
        QVERIFY(config->GetSettings(kUin) == record);
        // Told again on the next try, and saved once the disk works.
        dialog.SaveButton()->click();
        QCOMPARE(prompts.texts.size(), 2);
        ops->failing = FailingFileOps::Step::None;
        dialog.SaveButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(config->GetSettings(kUin).rescan_interval, 7);
    }
};

// Entry point for a shared test program. QTest::qExec returns 0 when all tests pass, so the result
// can serve as an exit code.
int RunSettingsDialogTest(int argc, char** argv)
{
    SettingsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsDialogTest.moc"

// The main window's and the account panel's rules, as a person meets them:
// the account list and the title, logging in and out, the clock, the scan
// buttons, the statistics line, the log list, the tray and the exit.

#include "UiFixture.h"

#include "config/CGameConfig.h"
#include "startup/StartupData.h"
#include "ui/AccountCommands.h"
#include "ui/CBagDlg.h"
#include "ui/CTabSheet.h"
#include "ui/CVendraDlg.h"
#include "ui/WindowNotices.h"
#include "ui/CVendraUserDlg.h"
#include "ui/LogFindBar.h"
#include "ui/LogListModel.h"
#include "ui/SettingsFlow.h"

#include <MsePacket.pb.h>

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QDesktopServices>
#include <QScrollBar>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// The row counts in the list's shown order, by account number, not in the order of login. It must
// exist: the item is used without a check for null.
QString Row(const CVendraDlg& window, int row, int column)
{
    return window.AccountList()->topLevelItem(row)->text(column);
}

// The menu bar's action of that text, wherever it sits.
QAction* MenuAction(QMainWindow& window, const char* text)
{
    // The text must match exactly, and the first match wins. The callers here trigger the result
    // unchecked, so a caption changed in the menu has to be changed in the tests too.
    for (QAction* action : window.menuBar()->findChildren<QAction*>())
        if (action->text() == QString::fromUtf8(text))
            return action;
    return nullptr;
}

QStringList LogRows(CVendraWrapDlg& panel)
{
    QStringList rows;
    const LogListModel& model = panel.LogModel();
    // Cuts off what stands before the first "] ", the changing part of a line: "[x] A" gives "A".
    // A later "] " in the message is kept, and a row without one gives an empty text.
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.data(model.index(row), Qt::DisplayRole).toString().section(QStringLiteral("] "), 1);
    return rows;
}

} // namespace

// Each slot gets a fresh window with no account, and adds the accounts it needs with Add. Where a
// test plays the automation, it calls the panel or its runner from a second thread, joins it, and
// then drains the dispatcher, which carries the work over to the widgets on the UI thread. Without
// the drain the checks would read the old state.
class WindowRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    // Held until a test calls Release. A started scan can't be counted on to end before that, so
    // tests release them before they stop a scan, log its account out or close the window.
    std::unique_ptr<HeldKeys> keys;
    std::unique_ptr<CGameConfig> config;
    std::unique_ptr<UiDispatcher> dispatcher;
    std::unique_ptr<CVendraDlg> window;
    // Nobody's there to answer the first scan's settings dialog.
    SettingsDialogAnswerer firstUse{false};

    // An account whose first scan asks nothing.
    CVendraWrapDlg* Add(uint32_t uin)
    {
        // Cleared before the account is added, so that its panel never meets a record still marked
        // as new. The settings dialog would otherwise come up at the first scan.
        config->GetSettings(uin).first_time = 0;
        return window->AddAccount(uin, "skey");
    }

private slots:
    void init()
    {
        // Made from the bottom up: the config needs the folder's paths, and the window needs the
        // dispatcher, the keys' context and the config.
        dir = std::make_unique<TempDir>();
        keys = std::make_unique<HeldKeys>();
        config = std::make_unique<CGameConfig>(dir->File("config.xml"), dir->File("key"));
        dispatcher = std::make_unique<UiDispatcher>();
        window = std::make_unique<CVendraDlg>(*dispatcher);
        window->Attach(HeldContext(*keys, *dir), *config, QUrl());
    }

    void cleanup()
    {
        // Released first, because a test may leave a scan running, and the window could then wait
        // for it while being destroyed. The rest goes in the reverse of the order it was made in.
        keys->Release();
        window.reset();
        dispatcher.reset();
        config.reset();
        keys.reset();
        dir.reset();
    }

    void registryKeepsNumberOrderAndSelectionSetsTheTitle()
    {
        // Until an account has been shown the title is the bare name; the version joins it later.
        QCOMPARE(window->windowTitle(), QStringLiteral("Kestrune"));
        // The higher number is added first, so the order seen below can only come from sorting by
        // number.
        Add(30000002);
        CVendraWrapDlg* first = window->Registry().Find(30000002);
        Add(30000001);
        QCOMPARE(window->AccountList()->topLevelItemCount(), 2);
        QCOMPARE(Row(*window, 0, 0), QStringLiteral("30000001"));
        QCOMPARE(Row(*window, 1, 0), QStringLiteral("30000002"));
        QCOMPARE(Row(*window, 1, 1), QString::fromUtf8("登录成功,请点击<开始扫描>"));
        // The last one added is shown.
        QCOMPARE(window->windowTitle(), QStringLiteral("30000001 - Kestrune 1.1.9 beta "));
        QVERIFY(first->isHidden());

        // The shown account's row is the selected one.
        QVERIFY(window->AccountList()->topLevelItem(0)->isSelected());
        // Does what a click on the row does: the title, the current panel and the panels'
        // visibility must all follow the list.
        window->AccountList()->setCurrentItem(window->AccountList()->topLevelItem(1));
        QCOMPARE(window->windowTitle(), QStringLiteral("30000002 - Kestrune 1.1.9 beta "));
        QCOMPARE(window->Registry().CurrentPanel(), first);
        QVERIFY(!first->isHidden());
        QVERIFY(window->Registry().Find(30000001)->isHidden());

        // No number of 10000 or less is ever an account.
        QCOMPARE(window->AddAccount(10000, "skey"), nullptr);
        // Selecting a number that is no account shows none. The title then loses its number but
        // keeps the version, unlike a fresh window's.
        window->SelectAccount(10000);
        QCOMPARE(window->windowTitle(), QStringLiteral("Kestrune 1.1.9 beta "));
    }

    void aNumberLoggedInTwiceIsRefused()
    {
        PromptRecorder prompts;
        Add(30000001);
        // The dialog is told which numbers it must refuse before sending anything.
        bool inUse = false, otherInUse = true;
        // The two flags start with the wrong values, so the checks below hold only if this prompt
        // really ran and asked. It then hands back the number in use all the same, to see that the
        // window refuses it by itself.
        window->SetLoginPrompt([&](const CVendraDlg::LoginRequest& request) {
            inUse = request.in_use(30000001);
            otherInUse = request.in_use(30000002);
            return LoginOutcome{30000001, "skey", false};
        });
        // False means this isn't the program's first login. Passing true would make a cancel end
        // the program.
        window->ShowLoginDialog(false);
        QVERIFY(inUse);
        QVERIFY(!otherInUse);
        QCOMPARE(prompts.texts, QStringList{QString::fromUtf8("该号码已经登录")});
        QCOMPARE(window->AccountList()->topLevelItemCount(), 1);

        // A new one without "start at once" is asked to press the button.
        window->SetLoginPrompt([](const CVendraDlg::LoginRequest&) { return LoginOutcome{30000002, "skey", false}; });
        window->ShowLoginDialog(false);
        CVendraWrapDlg* added = window->Registry().Find(30000002);
        QVERIFY(added != nullptr);
        // The log lines reach the list through the dispatcher, so they aren't there before this.
        Drain(*dispatcher);
        QCOMPARE(LogRows(*added), (QStringList{QString::fromUtf8("请点击【开始扫描】按钮，开始工作！"),
                                               QString::fromUtf8("欢迎使用")}));
    }

    void logoutOfTheShownAccountThenOfTheLast()
    {
        PromptRecorder prompts;
        Add(30000001);
        // The account added last is the one shown, so its number is the one the logout asks about.
        // Its scan is running, which makes the logout stop it first.
        Add(30000002)->StartButton()->click();
        keys->Release(); // the scan may end, as logout waits for it
        window->LogoutButton()->click();
        QCOMPARE(prompts.texts.last(), QString::fromUtf8("您确定要注销号码<30000002>吗？"));
        QCOMPARE(window->AccountList()->topLevelItemCount(), 1);
        // With the shown account gone, the remaining one takes its place without a click.
        QCOMPARE(window->Registry().CurrentUin(), 30000001u);
        QCOMPARE(window->windowTitle(), QStringLiteral("30000001 - Kestrune 1.1.9 beta "));
        // The remaining account's row is selected, as it is the one shown.
        QVERIFY(window->AccountList()->topLevelItem(0)->isSelected());

        // The question is answered yes again by the recorder, and this time no account is left to
        // show.
        window->LogoutButton()->click();
        QVERIFY(window->Registry().Empty());
        // No account shown: the title names none.
        QCOMPARE(window->windowTitle(), QStringLiteral("Kestrune 1.1.9 beta "));
        QCOMPARE(window->Registry().CurrentUin(), 0u);
        QCOMPARE(window->Registry().CurrentPanel(), nullptr);
        // The login opens 10 ms later; cancelled, the window stays empty.
        QVERIFY(window->LoginTimerActive());
        // The login timer checked above is still waiting, so the prompt is in place before it
        // fires.
        int logins = 0;
        window->SetLoginPrompt([&logins](const CVendraDlg::LoginRequest&) {
            ++logins;
            // An empty outcome stands for a cancelled dialog. After a logout that leaves the
            // program running, while at the first login it ends it.
            return std::optional<LoginOutcome>();
        });
        QTRY_COMPARE(logins, 1);
        QVERIFY(!window->Ended());
        // Emptied so that the comparison below counts just the four commands that follow, which
        // each answer with the same message when no account is shown.
        prompts.texts.clear();
        window->LogoutButton()->click();
        window->SettingsButton()->click();
        window->OpenGameWindow(GamePlatform::Qzone);
        window->OpenGameWindow(GamePlatform::Pengyou);
        QCOMPARE(prompts.texts, QStringList(4, QString::fromUtf8("请先选择要注销的号码。")));
    }

    void logoutAnsweredNoKeepsTheAccount()
    {
        // The recorder answers its questions with no; without an argument it answers yes, as the
        // logout test above relies on.
        PromptRecorder prompts(false);
        Add(30000001);
        window->LogoutButton()->click();
        QCOMPARE(window->AccountList()->topLevelItemCount(), 1);
    }

    void tabLeavesAListInsteadOfWalkingItsCells()
    {
        CVendraWrapDlg* panel = Add(30000001);
        window->show();
        // Keyboard focus needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTableWidget* stores = panel->PageSet().user->StoreList();
        stores->setFocus();
        // Starting from the first cell, a table that kept Tab to itself would move on to column 1,
        // which the checks below would see.
        stores->setCurrentCell(0, 0);
        QTest::keyClick(stores, Qt::Key_Tab);
        // The focus went on and the store chosen stayed the same.
        QVERIFY(!stores->hasFocus());
        QCOMPARE(stores->currentRow(), 0);
        QCOMPARE(stores->currentColumn(), 0);
    }

    void commandsForAllAccountsAndForTheSelectedOnes()
    {
        // Added out of order: 30000003, 30000001, 30000002.
        std::vector<CVendraWrapDlg*> panels{Add(30000003), Add(30000001), Add(30000002)};
        window->AddTrayIcon();
        // The states come in the order the accounts were added: 30000003, 30000001, 30000002. That
        // isn't the order of the list's rows.
        const auto states = [&panels] {
            std::vector<EngineRunState> seen;
            for (CVendraWrapDlg* panel : panels)
                seen.push_back(panel->Runner().RunState());
            return seen;
        };
        using S = EngineRunState;
        MenuAction(*window, "全部开始")->trigger();
        QTRY_VERIFY(states() == std::vector<S>(3, S::Running));

        // Two rows of three selected: the list sorts them by number.
        QTreeWidget* list = window->AccountList();
        // The shown account's row is selected by itself, so it has to go before two rows are
        // chosen by hand.
        list->clearSelection();
        list->topLevelItem(0)->setSelected(true); // 30000001
        list->topLevelItem(2)->setSelected(true); // 30000003
        QCOMPARE(window->SelectedPanels().size(), size_t(2));
        ApplyScanCommand(window->SelectedPanels(), ScanCommand::Pause);
        // The rows chosen are 30000001 and 30000003, which stand second and first among the
        // panels. The third, 30000002, goes on running.
        QCOMPARE(states(), (std::vector<S>{S::Paused, S::Paused, S::Running}));
        // The tray's text is brought up to date through the dispatcher; the scans' states above
        // change at once.
        Drain(*dispatcher);
        QCOMPARE(window->Tray()->toolTip(), QString::fromUtf8("Kestrune 1.1.9 beta\n扫描中 1，暂停 2，停止 0"));
        // A paused scan is not paused again: the command fits the running one only.
        MenuAction(*window, "全部暂停")->trigger();
        QCOMPARE(states(), std::vector<S>(3, S::Paused));
        // Start resumes the paused ones.
        ApplyScanCommand(window->SelectedPanels(), ScanCommand::Start);
        // The command before this paused the third as well. Start reaches the two selected ones,
        // so the third stays paused.
        QCOMPARE(states(), (std::vector<S>{S::Running, S::Running, S::Paused}));

        // Must come before the stop: the scans have to be able to end, and the states are expected
        // to be Stopped as soon as the action returns.
        keys->Release();
        MenuAction(*window, "全部停止")->trigger();
        QCOMPARE(states(), std::vector<S>(3, S::Stopped));
        Drain(*dispatcher);
        QCOMPARE(window->Tray()->toolTip(), QString::fromUtf8("Kestrune 1.1.9 beta\n扫描中 0，暂停 0，停止 3"));
        for (int row = 0; row < 3; ++row)
            QTRY_COMPARE(Row(*window, row, 1), QString::fromUtf8("扫描结束"));
    }

    void commandsForAllAccountsBuildNoHiddenPanel()
    {
        // As many accounts as may keep their widgets are added after this one, which pushes it
        // over the limit. The check on its widgets makes sure of that before the commands are
        // given.
        CVendraWrapDlg* first = Add(30000501);
        // Enough logins after it that it gives its widgets back.
        for (uint32_t n = 0; n < AccountRegistry::kBuiltPanels; ++n)
            Add(30000600 + n);
        QVERIFY(!first->WidgetsBuilt());
        MenuAction(*window, "全部开始")->trigger();
        QTRY_COMPARE(first->Runner().RunState(), EngineRunState::Running);
        MenuAction(*window, "全部暂停")->trigger();
        QCOMPARE(first->Runner().RunState(), EngineRunState::Paused);
        // The commands went to the runner alone. Had they gone through the start button, the
        // widgets would have been built again for an account nobody looks at.
        QVERIFY(!first->WidgetsBuilt());
    }

    void aScanThatEndedByItselfStandsOutInTheList()
    {
        CVendraWrapDlg* panel = Add(30000001);
        Add(30000002);
        // The other account isn't started, so its icon serves as the plain one to compare with.
        panel->StartButton()->click();
        // Called from a thread of its own, as the automation would, and not by the button, which
        // would count as the user's pause. It is joined before the drain, so the change has been
        // handed over by then.
        std::thread engine([panel] { panel->Runner().ToggleScan(); }); // the automation's own pause
        engine.join();
        Drain(*dispatcher);
        const QTreeWidgetItem* failing = window->AccountList()->topLevelItem(0);
        const QTreeWidgetItem* waiting = window->AccountList()->topLevelItem(1);
        // Icons have no comparison of their own, so they are drawn at 12 pixels and the images
        // compared.
        QVERIFY(failing->icon(1).pixmap(12).toImage() != waiting->icon(1).pixmap(12).toImage());
        // Only the end is checked, where the tooltip gives the reason the scan stopped.
        QVERIFY(failing->toolTip(1).endsWith(QString::fromUtf8("暂停扫描")));
    }

    void aPanelNobodySeesKeepsItsDataOutOfWidgetsUntilChosen()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Numbers of their own: the tab chosen is remembered for the others.
        CVendraWrapDlg* first = Add(30000201);
        first->Tabs()->setCurrentIndex(2); // 仓库
        // Enough accounts logged in after it that it gives its widgets back.
        for (uint32_t n = 0; n < AccountRegistry::kBuiltPanels; ++n)
            Add(30000300 + n);
        QVERIFY(!first->WidgetsBuilt());

        // Plays the automation: from its own thread it sends a bag with a single item and a
        // player's name. The item's count tells one update from the next.
        const auto update = [first](int count) {
            std::thread engine([first, count] {
                MseBagInfo bag;
                BagItem* item = bag.add_goods();
                item->set_typeid_(30001);
                item->set_count(count);
                first->Pages().ShowBag(bag);
                MsePlayerInfo player;
                player.set_name("店主");
                first->Pages().ShowPlayer(player, 0);
            });
            engine.join();
        };
        // This count is overtaken by the 13 sent below before anyone looks, so it must not turn up
        // in the table.
        update(12);
        Drain(*dispatcher);
        // Data coming in is no reason to build the widgets.
        QVERIFY(!first->WidgetsBuilt());
        // Hidden, it wakes the window once and then no more.
        QTRY_VERIFY(!dispatcher->Awake());
        // The first update has already told the window that there is news. The second just
        // replaces the data kept, so a busy hidden account costs the UI thread nothing more.
        update(13);
        QVERIFY(!dispatcher->Awake());

        // The first row is this account, since its number is lower than those of the accounts
        // added after it.
        window->AccountList()->setCurrentItem(window->AccountList()->topLevelItem(0));
        QCOMPARE(window->Registry().CurrentPanel(), first);
        QVERIFY(first->WidgetsBuilt());
        // Back on the tab last chosen, with the newest data; the page out of
        // view is filled when its tab is chosen.
        CTabSheet* tabs = first->Tabs();
        QCOMPARE(tabs->currentIndex(), 2);
        CBagDlg* bag = static_cast<CBagDlg*>(tabs->widget(2));
        // The newest count, not the 12 sent before it. The bag's page is in view, so it is filled
        // as soon as the panel is built.
        QCOMPARE(bag->List()->item(0, 2)->text(), QStringLiteral("13"));
        auto* user = static_cast<CVendraUserDlg*>(tabs->widget(0));
        // The page out of view has been built but still shows its placeholder, although the name
        // has arrived.
        QCOMPARE(user->NameLabel()->text(), QStringLiteral("-"));
        tabs->setCurrentIndex(0);
        QCOMPARE(user->NameLabel()->text(), QString::fromUtf8("店主"));
    }

    void theSixStoresAndTheShelvesShowWholeAtTheDefaultAndTheLeastSize()
    {
        // A larger font than the test platform's, as a desktop's can be:
        // the panel then needs more than the window's own least room.
        QFont font = window->font();
        // A 10 point font becomes one of 15. It is set before the account is added, so the panel
        // is built and measured with it.
        font.setPointSizeF(font.pointSizeF() * 1.5);
        window->setFont(font);
        CVendraWrapDlg* panel = Add(30000001);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The first round looks at the window as it opened, the second after it has been made as
        // small as it lets itself be.
        for (const bool least : {false, true}) {
            if (least) {
                // No window can be this small, so it stops at its minimum. The events are
                // processed so that the new layout is in force before anything is measured.
                window->resize(1, 1); // the window keeps its least size
                QCoreApplication::processEvents();
            }
            // Printed with a failed check, to tell which of the two rounds it was.
            const char* size = least ? "at the least size" : "at the default size";
            // The panel has all the room its controls ask for: none is squeezed.
            QVERIFY2(panel->width() >= panel->minimumSizeHint().width() &&
                         panel->height() >= panel->minimumSizeHint().height(),
                     size);
            QTableWidget* stores = panel->PageSet().user->StoreList();
            QCOMPARE(stores->rowCount(), 6);
            // The lower edge of the sixth row, seen from the top of the visible area. With rows of
            // 20 pixels and no scrolling it is 100 + 20 = 120, so the area must be at least 120
            // high for the row to show whole.
            const int lastBottom = stores->rowViewportPosition(5) + stores->rowHeight(5);
            QVERIFY2(lastBottom <= stores->viewport()->height(), size);
            // And the shelves of a store's seven goods kinds, beneath.
            QTableWidget* shelves = panel->PageSet().user->ShelfList();
            // Reckoned from the default row height and not from the rows themselves, so it doesn't
            // depend on what the table holds at the moment.
            QVERIFY2(shelves->viewport()->height() >=
                         CVendraUserDlg::kShownShelves * shelves->verticalHeader()->defaultSectionSize(),
                     size);
        }
    }

    void sizeColumnsAndTabAreKeptAcrossRestarts()
    {
        CVendraWrapDlg* panel = Add(30000009);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Odd values on purpose, here and for the column, so that a default can't be taken for a
        // remembered one.
        window->resize(1111, 777);
        window->AccountList()->setColumnWidth(1, 190);
        panel->Tabs()->setCurrentIndex(2);
        // Ending the window stops its scans, so the keys are let go first.
        keys->Release();
        // The first window has to end before the second is made: the second then knows nothing but
        // what was stored.
        window->EndWithoutAsking();

        // Stands for the restarted program. It shares the config and the dispatcher with the first
        // window but takes none of its state from it directly.
        CVendraDlg again(*dispatcher);
        again.Attach(HeldContext(*keys, *dir), *config, QUrl());
        QCOMPARE(again.size(), QSize(1111, 777));
        QCOMPARE(again.AccountList()->columnWidth(1), 190);
        // The account was added through Add before, so its record is no longer marked as new and
        // can be added directly here.
        QCOMPARE(again.AddAccount(30000009, "skey")->Tabs()->currentIndex(), 2);
        // An account never seen opens on its first page.
        config->GetSettings(30000002).first_time = 0;
        QCOMPARE(again.AddAccount(30000002, "skey")->Tabs()->currentIndex(), 0);
        // This window isn't the fixture's, so the test ends it itself before it goes out of scope.
        again.EndWithoutAsking();
    }

    void aReaderOfOlderLinesKeepsThemAndCanCopyThem()
    {
        CVendraWrapDlg* panel = Add(30000001);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 200; ++i)
            panel->Runner().AppendLog("line " + std::to_string(i));
        // Two steps are needed: the drain puts the lines into the model, and the events after it
        // let the view work out its scroll range. Without the second the bar couldn't be moved
        // yet.
        Drain(*dispatcher);
        QCoreApplication::processEvents(); // the view lays the rows out
        QScrollBar* bar = panel->LogView()->verticalScrollBar();
        bar->setValue(50);
        // A bar with too short a range would have stopped earlier, and the test would then prove
        // nothing.
        QCOMPARE(bar->value(), 50);
        // The line under this point is remembered, not the bar's value. New lines come in above
        // it, so the value has to change for the reader to keep the same line.
        const QString read = panel->LogView()->indexAt(QPoint(5, 5)).data().toString();
        for (int i = 0; i < 3; ++i)
            panel->Runner().AppendLog("newer");
        Drain(*dispatcher);
        QCoreApplication::processEvents();
        // Three lines came in at the top, and the same line is still under the point: the view
        // moved along with them.
        QCOMPARE(panel->LogView()->indexAt(QPoint(5, 5)).data().toString(), read);
        // At the top the newest lines come into view.
        bar->setValue(0);
        panel->Runner().AppendLog("newest");
        Drain(*dispatcher);
        QCoreApplication::processEvents();
        // At the top the bar isn't moved, which is what lets a new line push the older ones down
        // and be seen.
        QCOMPARE(bar->value(), 0);
        QVERIFY(panel->LogView()->indexAt(QPoint(5, 5)).data().toString().endsWith(QStringLiteral("newest")));

        // The key press below is meant for the list, so the list has the focus first.
        panel->LogView()->setFocus();
        // Row 0 is the line "newest" and row 1 one of the "newer" ones. They are added to the
        // selection one after the other, as a user picks lines with Ctrl held.
        panel->LogView()->selectionModel()->select(panel->LogModel().index(0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        panel->LogView()->selectionModel()->select(panel->LogModel().index(1),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(panel->LogView(), Qt::Key_C, Qt::ControlModifier);
        const QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Two lines and no empty third: the copied text has no line break at its end. The rows are
        // copied in the list's order, with their time stamps.
        QCOMPARE(copied.size(), 2);
        QVERIFY(copied[0].endsWith(QStringLiteral("newest")));
        QVERIFY(copied[1].endsWith(QStringLiteral("newer")));
    }

    void theFindBarMarksEveryMatchAndStepsRoundTheList()
    {
        CVendraWrapDlg* panel = Add(30000001);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Of the numbers 0 to 99, those that leave 10 when divided by 40 are 10, 50 and 90. That
        // gives three matches far apart, with the newest, 90, nearest to the top.
        for (int i = 0; i < 100; ++i)
            panel->Runner().AppendLog((i % 40 == 10 ? "目标 " : "line ") + std::to_string(i));
        Drain(*dispatcher);
        LogFindBar& bar = *panel->FindBar();
        // The bar is there from the start but stays hidden until Ctrl+F calls it, which also moves
        // the focus to its field.
        QVERIFY(!bar.isVisible());
        panel->LogView()->setFocus();
        QTest::keyClick(panel->LogView(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar.isVisible());
        QCOMPARE(QApplication::focusWidget(), bar.Field());
        // Reads the list's current line without its stamp, since stepping through the matches
        // moves the current line.
        const auto current = [panel] {
            return panel->LogView()->currentIndex().data().toString().section(QStringLiteral("] "), 1);
        };
        // Typing is enough to search; no Return is pressed before the next check.
        bar.Field()->setText(QString::fromUtf8("目标"));
        QCOMPARE(current(), QString::fromUtf8("目标 90")); // the newest first
        const LogListModel& model = panel->LogModel();
        // This row holds 90 and the next one 89, which doesn't match and so has no mark. The row's
        // number is kept for the check after the bar has closed.
        const int row = panel->LogView()->currentIndex().row();
        QVERIFY(model.data(model.index(row), Qt::BackgroundRole).isValid());
        QVERIFY(!model.data(model.index(row + 1), Qt::BackgroundRole).isValid());
        // Return goes to older matches, round the end; Shift+Return back.
        const std::pair<Qt::KeyboardModifiers, const char*> steps[] = {
            {Qt::NoModifier, "目标 50"}, {Qt::NoModifier, "目标 10"}, {Qt::NoModifier, "目标 90"},
            {Qt::ShiftModifier, "目标 10"}, {Qt::ShiftModifier, "目标 50"}};
        // From 90 the steps go down to 50 and 10, then round to 90. With Shift the first step goes
        // from the newest round to the oldest, 10, and the next up to 50.
        for (const auto& [modifiers, expected] : steps) {
            QTest::keyClick(bar.Field(), Qt::Key_Return, modifiers);
            QCOMPARE(current(), QString::fromUtf8(expected));
        }
        // Stepping past the end isn't a failed search, so nothing is said about it.
        QVERIFY(bar.Outcome()->text().isEmpty());
        bar.Field()->setText(QString::fromUtf8("没有这一行"));
        QCOMPARE(bar.Outcome()->text(), QString::fromUtf8("找不到"));
        // With no match there is nowhere to step to, and the call reports that.
        QVERIFY(!bar.Step(false));
        // Esc closes the bar, takes the marks away and gives the list its focus.
        bar.Field()->setText(QString::fromUtf8("目标"));
        // The text was set again just before, so there are marks for Esc to take away.
        QTest::keyClick(bar.Field(), Qt::Key_Escape);
        QVERIFY(!bar.isVisible());
        QVERIFY(!model.data(model.index(row), Qt::BackgroundRole).isValid());
        QCOMPARE(QApplication::focusWidget(), panel->LogView());
    }

    // Qt Test runs runClock once for each row made here, under the row's name.
    void runClock_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << 0 << QString::fromUtf8("运行时间 00:00:00");
        // 3725 seconds are 3600 + 120 + 5: one hour, two minutes and five seconds.
        QTest::newRow("hour") << 3725 << QString::fromUtf8("运行时间 01:02:05");
        // 360000 seconds are 100 times 3600. The hours grow to three digits and don't start again
        // after a day.
        QTest::newRow("hours not wrapped") << 360000 << QString::fromUtf8("运行时间 100:00:00");
    }

    void runClock()
    {
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        // Before the first tick the label has no time at all.
        QCOMPARE(window->RunClock()->text(), QString::fromUtf8("运行时间"));
        window->SetRunSeconds(seconds);
        // The tick writes the seconds as they were set and adds none before showing them: the row
        // with 0 expects 00:00:00.
        window->RunClockTick();
        QCOMPARE(window->RunClock()->text(), shown);
    }

    void freshPanelThenCaptionsThroughStartPauseResumeStop()
    {
        CVendraWrapDlg* panel = Add(30000001);
        // Even the welcome line arrives through the dispatcher, so the fresh panel is looked at
        // after a drain.
        Drain(*dispatcher);
        QCOMPARE(panel->Tabs()->currentIndex(), 0);
        QCOMPARE(panel->Tabs()->count(), 6);
        QCOMPARE(LogRows(*panel), QStringList{QString::fromUtf8("欢迎使用")});
        QCOMPARE(panel->ShownStats(), CAccountRunner::InitialStats());
        QVERIFY(!panel->StopButton()->isEnabled());
        QCOMPARE(panel->StartButton()->text(), QString::fromUtf8("开始扫描"));

        // What the button says after each of three clicks. The caption names what the next click
        // would do: a started scan offers the pause, a paused one the resuming, and a resumed one
        // the pause again.
        const char* captions[] = {"暂停", "继续", "暂停"};
        for (const char* caption : captions) {
            panel->StartButton()->click();
            Drain(*dispatcher);
            QCOMPARE(panel->StartButton()->text(), QString::fromUtf8(caption));
            // A paused scan can be stopped as well as a running one.
            QVERIFY(panel->StopButton()->isEnabled());
        }
        QCOMPARE(Row(*window, 0, 1), QString::fromUtf8("正在工作"));
        QVERIFY(LogRows(*panel).contains(QString::fromUtf8("暂停扫描")));
        QVERIFY(LogRows(*panel).contains(QString::fromUtf8("继续扫描")));

        // Without this the scan might not come to its end, and the wait below would run out.
        keys->Release();
        panel->StopButton()->click();
        // The caption changes back once the end of the scan has reached the panel, which may be
        // after the click has returned.
        QTRY_COMPARE(panel->StartButton()->text(), QString::fromUtf8("开始扫描"));
        QVERIFY(!panel->StopButton()->isEnabled());
        QCOMPARE(panel->Runner().RunState(), EngineRunState::Stopped);
        QCOMPARE(Row(*window, 0, 1), QString::fromUtf8("扫描结束"));
    }

    void statisticsTexts()
    {
        CVendraWrapDlg* panel = Add(30000001);
        // Formatted and shown from a second thread, as the automation does it. The five numbers
        // become four texts: 120 and 35 stand alone, the next two share one line as 1/1, and 4
        // comes last.
        std::thread engine([panel] { panel->ShowStats(CAccountRunner::FormatStats({120, 35, 1, 1, 4})); });
        engine.join();
        Drain(*dispatcher);
        const StatsTexts expected{"金币：120", "经验：35", "完美迎宾/迎宾：1/1", "口碑：4"};
        QCOMPARE(panel->ShownStats(), expected);
    }

    void logListNewestFirstAndClearEmptiesTheListOnly()
    {
        CVendraWrapDlg* panel = Add(30000001);
        // One thread writes the three lines, so their order is certain and the list must show it
        // reversed. The welcome line is older than all of them and comes last.
        std::thread engine([panel] {
            for (const char* line : {"A", "B", "C"})
                panel->Runner().AppendLog(line);
        });
        engine.join();
        Drain(*dispatcher);
        QCOMPARE(LogRows(*panel), (QStringList{"C", "B", "A", QString::fromUtf8("欢迎使用")}));

        // The link is clicked with the mouse, which needs a window on the screen and a label that
        // has been laid out.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QLabel* link = panel->ClearLogLink();
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        // The welcome line goes too, as the next comparison with just D confirms.
        QCOMPARE(panel->LogModel().rowCount(), 0);
        panel->Runner().AppendLog("D");
        Drain(*dispatcher);
        QCOMPARE(LogRows(*panel), QStringList{"D"});
        // The file keeps every line.
        const auto files = std::filesystem::directory_iterator(dir->File("logs/30000001"));
        // The account has its own folder of logs, and the first file found in it is the one read.
        std::ifstream file(files->path());
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        // The file's lines end in a carriage return and a line feed. The stream opened in text
        // mode leaves both as they are on this platform, so they can be searched for.
        for (const char* line : {"A\r\n", "B\r\n", "C\r\n", "D\r\n"})
            QVERIFY(text.find(line) != std::string::npos);
    }

    void theAutomationsOwnPauseIsToldInTheTray()
    {
        CVendraWrapDlg* panel = Add(30000001);
        // Connected before the first click, so that a notice wrongly given for the user's own
        // pause would be counted as well.
        QSignalSpy notices(panel, &CVendraWrapDlg::ScanNotice);
        panel->StartButton()->click();
        panel->StartButton()->click(); // the user's pause: no notice
        // Resumed, so that the automation finds a running scan to pause.
        panel->StartButton()->click();
        std::thread engine([panel] { panel->Runner().ToggleScan(); });
        engine.join();
        Drain(*dispatcher);
        QCOMPARE(notices.count(), 1);
        // The signal's second argument carries the text that the tray shows.
        QCOMPARE(notices.at(0).at(1).toString(), QString::fromUtf8("暂停扫描"));
    }

    void cancellingTheFirstLoginEndsTheProgramWithoutTrayOrPrompt()
    {
        PromptRecorder prompts;
        window->SetLoginPrompt([](const CVendraDlg::LoginRequest&) { return std::optional<LoginOutcome>(); });
        // True marks the first login: with no account yet, a cancel means there is nothing to run
        // for.
        window->ShowLoginDialog(true);
        QVERIFY(window->Ended());
        // The program ended before a tray icon was made, so none is left behind, and no question
        // was asked about leaving.
        QCOMPARE(window->Tray(), nullptr);
        QVERIFY(prompts.texts.isEmpty());
    }

    void theReconnectionSwitchIsTheAccountsSetting()
    {
        CVendraWrapDlg* panel = Add(30000001);
        const bool initially = panel->AutoConnectBox()->isChecked();
        QCOMPARE(initially, panel->Runner().Settings().auto_connect != 0);
        panel->AutoConnectBox()->click();
        // Compared with the state found at the start, so the test holds whichever way the switch
        // is set by default.
        QCOMPARE(panel->Runner().Settings().auto_connect != 0, !initially);
        // A lost connection without it changes the list's row only.
        std::thread receive([panel] { panel->ShowStatus("断开连接"); });
        receive.join();
        Drain(*dispatcher);
        QCOMPARE(Row(*window, 0, 1), QString::fromUtf8("断开连接"));
        // The runner's own status is still the old one. The row was changed for the person to see,
        // not as a new state of the scan.
        QCOMPARE(panel->Runner().Status(), std::string("登录成功,请点击<开始扫描>"));
    }

    void copiedSettingsGoInForceOnTheLoggedInAccountsWithTheirOwnReconnection()
    {
        CVendraWrapDlg* shown = Add(30000001);
        CVendraWrapDlg* other = Add(30000002);
        // The switch has to start ticked, or the click below would turn it on and the test would
        // ask the opposite question.
        QVERIFY(other->AutoConnectBox()->isChecked());
        other->AutoConnectBox()->click();
        // Changed in the config alone, as copying another account's settings does. The runner
        // doesn't see it until the settings are applied.
        AccountSettings& record = config->GetSettings(30000002);
        record.rescan_interval = 9;
        record.auto_connect = 1; // as the dialog's reload of the file gives it
        // The first number is logged in and the second isn't. The second must be passed over and
        // not be given a record.
        ApplyCopiedSettings(*config, window->Registry(), {30000002, 30000003});
        QCOMPARE(other->Runner().Settings().rescan_interval, 9);
        // The interval of 9 was taken over, but the switch stays as this account's user left it.
        // It is also written back to the config, so the copied 1 doesn't return with the next
        // save.
        QCOMPARE(other->Runner().Settings().auto_connect, 0);
        QCOMPARE(config->GetSettings(30000002).auto_connect, 0);
        // This account wasn't in the list of those copied to, so it keeps its interval.
        QCOMPARE(shown->Runner().Settings().rescan_interval, 20);
        QCOMPARE(config->account_settings.count(30000003), size_t(0));
    }

    void theFirstUseSettingsRunOnTheUiThreadWhileTheEngineWaits()
    {
        CVendraWrapDlg* panel = Add(30000001);
        QThread* promptThread = nullptr;
        // Takes the place of the dialog. It notes the thread it is called on and changes one
        // value, to show that the change gets back to the caller.
        panel->SetSettingsPrompt([&promptThread](AccountSettings& settings) {
            promptThread = QThread::currentThread();
            settings.rescan_interval = 7;
        });
        AccountSettings settings;
        // Set by the engine's thread and read by this one, hence atomic.
        std::atomic<bool> returned{false};
        std::thread engine([&] {
            // This call doesn't return until the UI thread has run the prompt.
            panel->ShowFirstUseSettings(settings);
            returned = true;
        });
        // The waiting has to be done with the event loop running. Joining the thread first would
        // block the UI thread, the prompt would never run, and both would wait for each other.
        QTRY_VERIFY(returned.load());
        engine.join();
        QCOMPARE(promptThread, QCoreApplication::instance()->thread());
        // The value was written into the caller's own settings. It is read after the join, so the
        // two threads don't touch it at once.
        QCOMPARE(settings.rescan_interval, 7);
    }

    void withoutATrayMinimisingKeepsTheWindowReachable()
    {
        window->AddTrayIcon();
        window->show();
        window->showMinimized();
        // The outcome depends on the desktop the test runs on. With a tray the minimised window
        // hides, as the icon can bring it back; without one, a hidden window would be out of
        // reach.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QVERIFY(window->isHidden());
        else
            QVERIFY(!window->isHidden());
    }

    void trayRestoresOnALeftClickOnly()
    {
        window->AddTrayIcon();
        window->show();
        window->hide();
        // Each of these must leave the window hidden: the context click belongs to the menu, and
        // the others do nothing here.
        for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
            window->OnTrayActivated(reason);
            QVERIFY(window->isHidden());
        }
        // Trigger is Qt's name for a single click on the icon.
        window->OnTrayActivated(QSystemTrayIcon::Trigger);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
    }

    // A click on a desktop notice brings the hidden window back on its account.
    void aClickedNoticeShowsTheWindowOnItsAccount()
    {
        Add(30000001);
        Add(30000002);
        // The account added last is shown by itself, so the other is selected first. The notice
        // then has something to change.
        window->SelectAccount(30000001);
        window->show();
        window->hide();
        QVERIFY(window->Notices() != nullptr);
        // The signal is sent by hand in place of a click on the desktop, with the account's number
        // as the notice carries it.
        emit window->Notices()->Desktop().Clicked(30000002);
        QVERIFY(window->isVisible());
        QCOMPARE(window->Registry().CurrentUin(), 30000002u);
        // The program's own notices name no account: the window alone.
        window->hide();
        // Zero stands for no account, so the window appears and the selection stays where it was.
        emit window->Notices()->Desktop().Clicked(0);
        QVERIFY(window->isVisible());
        QCOMPARE(window->Registry().CurrentUin(), 30000002u);
    }

    void exitAnsweredNoKeepsScansRunning()
    {
        PromptRecorder prompts(false);
        CVendraWrapDlg* panel = Add(30000001);
        panel->StartButton()->click();
        window->show();
        // Closing reports false when the window turned it down, which is what the answer no must
        // lead to.
        QVERIFY(!window->close());
        QCOMPARE(prompts.texts, QStringList{QString::fromUtf8("您确定要退出吗？")});
        QVERIFY(window->isVisible());
        QVERIFY(!window->Ended());
        QCOMPARE(panel->Runner().RunState(), EngineRunState::Running);
    }

    void exitAnsweredYesStopsEveryScan()
    {
        PromptRecorder prompts(true);
        Add(30000001)->StartButton()->click();
        Add(30000002)->StartButton()->click();
        // Closing stops both scans and waits for them, so the keys are let go before it is tried.
        keys->Release();
        window->show();
        QVERIFY(window->close());
        QVERIFY(window->Ended());
        // The accounts are gone by the time the close returns, so no scan can outlive the window.
        QVERIFY(window->Registry().Empty());
    }

    void aCorruptConfigEndsTheStartWithTheMessage()
    {
        PromptRecorder prompts;
        UrlCatcher browser;
        TempDir folder;
        // The program's data files are put in place whole, so that the config is the one thing
        // that can't be loaded.
        std::filesystem::copy(VENDRA_SOURCE_DIR "/data/xml", folder.File("xml"), std::filesystem::copy_options::recursive);
        // The elements are left open, which no XML parser accepts. The stream is a temporary, so
        // the file is written and closed by the end of this line.
        std::ofstream(folder.File("config.xml")) << "<main><users>";
        // The current folder belongs to the whole process. It is remembered here and set back
        // below, or the later tests would run in a folder that has been removed.
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.File(""));
        {
            // Declared before the startup data and the window that use it, and so destroyed after
            // them. The block makes all three go while the folder is still the current one.
            CGameConfig broken(folder.File("config.xml"), folder.File("key"));
            StartupData startup(broken);
            CVendraDlg fresh(*dispatcher);
            // The failure is both returned and acted on: the window has ended itself before the
            // call comes back.
            QCOMPARE(fresh.LoadStartupData(startup, {}), -1);
            QVERIFY(fresh.Ended());
        }
        std::filesystem::current_path(previous);
        QCOMPARE(prompts.texts,
                 QStringList{QString::fromUtf8("加载配置文件失败，可能是配置文件被破坏，请到官网重新下载再试！")});
        // One page is opened, along with the one message telling the user to download the program
        // again.
        QCOMPARE(browser.opened.size(), 1);
        QVERIFY(browser.opened[0].toString().endsWith(QStringLiteral("/vendra/index.html")));
        // The start was given up before anything was logged, so not even the folder for it was
        // made.
        QVERIFY(!std::filesystem::exists(folder.File("logs")));
    }
};

int RunWindowRulesTest(int argc, char** argv)
{
    WindowRulesTest test;
    // The number of failed tests, which is zero when they all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "WindowRulesTest.moc"

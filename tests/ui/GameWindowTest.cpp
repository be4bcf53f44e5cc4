// "打开游戏" and the settings dialog from the main window: the game page's
// address, the question, the scan stopped before the window shows, the game
// window's "刷新"; and the panel's reconnection switch still in force after
// the dialog reloaded config.xml.

#include "UiFixture.h"

#include "../support/LoopbackListener.h"

#include "config/CGameConfig.h"
#include "ui/COpenGameDlg.h"
#include "ui/CVendraDlg.h"
#include "world/web/LoopbackHttpServer.h"

#include <httplib.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineView>

#include <fstream>
#include <memory>

namespace {

constexpr uint32_t kUin = 30000001;

// Keys on the first fetch; every later fetch waits until released, so that
// the scan stays running with the keys in hand. Then it fails, or with
// `renew` it gives new keys, as the services do when the old ones expire.
class GivenKeys final : public ILoginInfoSource {
public:
    int FetchKeys(uint32_t, const std::string&, GameKeys& keys) override
    {
        // The exchange sets the flag and returns its old value in one step, so exactly one call
        // gets the first keys even if two threads ask together.
        if (!given_.exchange(true)) {
            keys = {"OPENID1", "OPENKEY1", "PFKEY1", "uid", "secret"};
            return 0;
        }
        // Counted before the call blocks, so a test that sees 1 here knows a second fetch has
        // begun.
        ++waiting;
        const int held = held_.FetchKeys(0, {}, keys);
        // Read after the wait, so a test can still switch to new keys while a fetch is held,
        // provided it does so before Release().
        if (!renew)
            return held;
        // Same openid as the first set, but another openkey and pfkey, so a test can tell from the
        // address which set was used.
        keys = {"OPENID1", "OPENKEY2", "PFKEY2", "uid", "secret"};
        return 0;
    }
    std::atomic<bool> renew{false};
    std::atomic<int> waiting{0};
    int KeepAlive(uint32_t, const std::string&, const std::atomic<bool>&) override { return 0; }
    void Release() { held_.Release(); }

private:
    std::atomic<bool> given_{false};
    HeldKeys held_;
};

} // namespace

class GameWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<GivenKeys> keys;
    std::unique_ptr<HeldKeys> unused;
    std::unique_ptr<CGameConfig> config;
    std::unique_ptr<UiDispatcher> dispatcher;
    std::unique_ptr<CVendraDlg> window;
    // Filled by the hook that init() puts in place of the game window: the addresses asked for,
    // and whether the scan had stopped at the moment of the last one.
    QList<QUrl> shown;
    bool scanStoppedWhenShown = false;
    int game_server = -1;

    // Null when the scan never got its keys.
    CVendraWrapDlg* ScanningPanel()
    {
        CVendraWrapDlg* panel = window->AddAccount(kUin, "skey");
        panel->StartButton()->click();
        // Waits with the event loop running, since the keys are fetched after the click and not
        // during it. The fetch that hands them out happens once per test, as init() makes a new
        // source each time.
        if (!QTest::qWaitFor([panel] { return !panel->Runner().Keys().openkey.empty(); }, 10000))
            return nullptr;
        Drain(*dispatcher);
        return panel;
    }

private slots:
    void initTestCase()
    {
        // An earlier suite ended "the program" with QCoreApplication::exit,
        // after which every modal loop returns at once; a run of the
        // application's own loop clears that.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // The timer set above fires as soon as this loop runs and ends it. Calling quit directly
        // would have no loop to end.
        QCoreApplication::exec();
    }

    void init()
    {
        dir = std::make_unique<TempDir>();
        keys = std::make_unique<GivenKeys>();
        // HeldContext needs a key source to build a context, but the context's keys are replaced
        // below by the ones that give a first answer.
        unused = std::make_unique<HeldKeys>();
        std::ofstream(dir->File("config.xml")) << "<main><users id=\"0\" passwd=\"\" /><etc /></main>";
        config = std::make_unique<CGameConfig>(dir->File("config.xml"), dir->File("key"));
        QVERIFY(config->Load() == 0);
        config->GetSettings(kUin).first_time = 0;
        dispatcher = std::make_unique<UiDispatcher>();
        window = std::make_unique<CVendraDlg>(*dispatcher);
        AccountContext context = HeldContext(*unused, *dir);
        context.keys = keys.get();
        // Each platform has a host of its own, so the address shown tells which page was chosen.
        // Nothing is loaded from them, because the hook below takes the address instead of a
        // window.
        context.endpoints.qzone_game_page = Endpoint::Web("qzone.game.test");
        context.endpoints.pengyou_game_page = Endpoint::Web("pengyou.game.test");
        // A game server that takes the connection and never answers: the scan stays running.
        uint16_t port = 0;
        // The listener sets the port that the context then points to. The system completes a
        // connection to a listening socket before anyone calls accept, so the scan connects and
        // then waits for an answer.
        game_server = ListenOnLoopback(4, port);
        QVERIFY(game_server >= 0);
        context.endpoints.game_proxy = Endpoint::Tcp("game.test", port);
        window->Attach(context, *config, QUrl());
        shown.clear();
        // The state is read inside the hook, at the moment the window would open. Looking after
        // OpenGameWindow has returned could not tell a scan stopped before from one stopped after.
        window->SetGameWindow([this](const QUrl& url) {
            shown << url;
            CVendraWrapDlg* panel = window->Registry().Shown();
            scanStoppedWhenShown = panel->Runner().RunState() == EngineRunState::Stopped;
        });
    }

    void cleanup()
    {
        // Fetches still waiting are let go first, so that no scan stays blocked in one while the
        // window is destroyed. The window goes before the dispatcher, configuration and key
        // sources that it was given.
        keys->Release();
        unused->Release();
        window.reset();
        dispatcher.reset();
        config.reset();
        keys.reset();
        unused.reset();
        dir.reset();
        close(game_server);
    }

    void withoutKeysTheMessageOnlyAndNothingStops()
    {
        // The recorder would answer yes, so nothing being shown is due to the missing keys and not
        // to a refusal.
        PromptRecorder prompts(true);
        CVendraWrapDlg* panel = window->AddAccount(kUin, "skey");
        window->OpenGameWindow(GamePlatform::Qzone);
        QCOMPARE(prompts.texts, QStringList{QString::fromUtf8("请先开始扫描！辅助器才能获得登录Key")});
        QVERIFY(shown.isEmpty());
        QCOMPARE(panel->Runner().RunState(), EngineRunState::Stopped);
    }

    void answeredNoTheScanKeepsRunning()
    {
        CVendraWrapDlg* panel = ScanningPanel();
        QVERIFY(panel != nullptr);
        PromptRecorder prompts(false);
        window->OpenGameWindow(GamePlatform::Qzone);
        QCOMPARE(prompts.texts.size(), 1);
        // Just the closing question is compared; the text before it may change without breaking
        // this test.
        QVERIFY(prompts.texts[0].endsWith(QString::fromUtf8("确定要重新打开游戏网页吗？")));
        QVERIFY(shown.isEmpty());
        QVERIFY(panel->Runner().RunState() != EngineRunState::Stopped);
    }

    void answeredYesTheScanStopsBeforeThePlatformsPageShows_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("pf");
        // Each row gives the platform, the host set for it in init() and the pf value its address
        // must carry.
        QTest::newRow("Qzone") << int(GamePlatform::Qzone) << QStringLiteral("qzone.game.test") << QStringLiteral("qzone");
        QTest::newRow("Pengyou") << int(GamePlatform::Pengyou) << QStringLiteral("pengyou.game.test")
                                 << QStringLiteral("pengyou");
    }
    void answeredYesTheScanStopsBeforeThePlatformsPageShows()
    {
        QFETCH(int, platform);
        QFETCH(QString, host);
        QFETCH(QString, pf);
        CVendraWrapDlg* panel = ScanningPanel();
        QVERIFY(panel != nullptr);
        PromptRecorder prompts(true);
        window->OpenGameWindow(static_cast<GamePlatform>(platform));
        QCOMPARE(shown.size(), 1);
        QVERIFY(scanStoppedWhenShown);
        // The stop is reported to the panel through the dispatcher, so the waiting calls are run
        // before its buttons are looked at.
        Drain(*dispatcher);
        QCOMPARE(panel->StartButton()->text(), QString::fromUtf8("开始扫描"));
        QVERIFY(!panel->StopButton()->isEnabled());
        QCOMPARE(shown[0].host(), host);
        // The whole query is compared, order included. For Qzone it is
        // openid=OPENID1&openkey=OPENKEY1&pf=qzone&pfkey=PFKEY1; the uid and the secret of the
        // keys must not appear in it.
        QCOMPARE(shown[0].query(), QStringLiteral("openid=OPENID1&openkey=OPENKEY1&pf=%1&pfkey=PFKEY1").arg(pf));
    }

    // Stopped while it renewed its keys, the scan leaves the new ones: the
    // old ones no longer open the game.
    void theKeysAreTakenAfterTheScanStopped()
    {
        CVendraWrapDlg* panel = ScanningPanel();
        QVERIFY(panel != nullptr);
        // Takes the scan's waiting connection and closes it at once. Having lost the server, the
        // scan goes back for keys, and this second fetch is the one held.
        const int connection = accept(game_server, nullptr, nullptr);
        QVERIFY(connection >= 0);
        close(connection);
        QTRY_COMPARE_WITH_TIMEOUT(keys->waiting.load(), 1, 10000);
        // Must be set before the release below, because the fetch reads it as soon as it wakes.
        keys->renew = true;
        PromptRecorder prompts(true);
        // The fetch is released from a timer because OpenGameWindow is by then waiting for the
        // scan to stop. Released earlier, the fetch could finish before the stop was asked for,
        // and the test would miss the case it is about.
        QTimer::singleShot(100, [this] { keys->Release(); });
        window->OpenGameWindow(GamePlatform::Qzone);
        QCOMPARE(shown.size(), 1);
        QVERIFY(scanStoppedWhenShown);
        // Keys copied before the stop would still give OPENKEY1.
        QCOMPARE(QUrlQuery(shown[0]).queryItemValue(QStringLiteral("openkey")), QStringLiteral("OPENKEY2"));
    }

    void thePanelsButtonOpensQzone()
    {
        CVendraWrapDlg* panel = ScanningPanel();
        QVERIFY(panel != nullptr);
        PromptRecorder prompts(true);
        // The button is found by its caption. If no button has it, nothing is clicked and the
        // count below fails.
        for (QPushButton* button : panel->findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("打开游戏"))
                button->click();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].host(), QStringLiteral("qzone.game.test"));
    }

    // The page is asked for again and the window shows the new answer.
    void refreshLoadsThePageAgain()
    {
        LoopbackHttpServer site;
        // Raised on the server's thread and read on the test's, hence atomic.
        std::atomic<int> served{0};
        site.Routes().Get("/game", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>load " + std::to_string(++served) + "</body></html>", "text/html");
        });
        QCOMPARE(site.Start(), 0);
        COpenGameDlg dialog(QUrl(QStringLiteral("http://127.0.0.1:%1/game").arg(site.Port())));
        QSignalSpy loaded(dialog.View(), &QWebEngineView::loadFinished);
        dialog.show();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
        QVERIFY(loaded[0][0].toBool());
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("刷新"))
                button->click();
        // The spy counts from the start, so 2 means one further load after the first.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 30000);
        // A page redrawn from the cache would leave this at 1.
        QCOMPARE(served.load(), 2);
        QString text;
        // The text comes later through the callback, so it is waited for below.
        dialog.View()->page()->toPlainText([&text](const QString& shown) { text = shown; });
        QTRY_COMPARE(text, QStringLiteral("load 2"));
    }

    void theReconnectionSwitchStaysInForceAfterTheSettingsDialog_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void theReconnectionSwitchStaysInForceAfterTheSettingsDialog()
    {
        QFETCH(bool, save);
        CVendraWrapDlg* panel = window->AddAccount(kUin, "skey");
        // The click turns the switch off, and the next line makes sure of it: had it started off,
        // the test would prove nothing.
        panel->AutoConnectBox()->click();
        QVERIFY(!panel->AutoConnectBox()->isChecked());
        // Made before the dialog opens, because OpenSettings does not return until the dialog has
        // been answered.
        SettingsDialogAnswerer answer(save);
        window->OpenSettings();
        QCOMPARE(answer.answered, 1);
        QVERIFY(!panel->AutoConnectBox()->isChecked());
        // The box, the running account and the configuration hold the switch separately, so all
        // three are checked.
        QCOMPARE(panel->Runner().Settings().auto_connect, 0);
        QCOMPARE(config->GetSettings(kUin).auto_connect, 0);
    }
};

int RunGameWindowTest(int argc, char** argv)
{
    GameWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GameWindowTest.moc"

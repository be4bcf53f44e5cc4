// The window against the embedded world, in one process on the offscreen
// platform: two demo accounts log in through the login dialog (one with a
// captcha) and scan at once on a fast clock, until each panel shows a
// finished welcome; the game window's page shows the world's stores of one;
// then it logs out and the window closes, every scan ending first. The
// thread sanitizer's leg runs it too, for the hand-over of the engines'
// calls to the UI thread.

#include "UiFixture.h"

#include "config/CGameConfig.h"
#include "net/CHttpClient.h"
#include "startup/StartupData.h"
#include "ui/CLoginDlg.h"
#include "ui/CBossDlg.h"
#include "ui/CTabSheet.h"
#include "ui/CVendraDlg.h"
#include "ui/CVendraUserDlg.h"
#include "ui/LogListModel.h"

#include "world/EmbeddedWorld.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The program's folder as the build lays it out.
void InstallProgramFolder(const TempDir& folder)
{
    fs::copy(VENDRA_SOURCE_DIR "/data/xml", folder.File("xml"), fs::copy_options::recursive);
    fs::copy(VENDRA_SOURCE_DIR "/data/config.xml", folder.File("config.xml"));
    fs::copy(VENDRA_SOURCE_DIR "/world/world.json", folder.File("world.json"));
    fs::copy(VENDRA_SOURCE_DIR "/world/web/accounts.json", folder.File("accounts.json"));
}

int LogCount(CVendraWrapDlg& panel, const QString& text)
{
    const LogListModel& model = panel.LogModel();
    int count = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        count += model.data(model.index(row), Qt::DisplayRole).toString().contains(text) ? 1 : 0;
    return count;
}

bool LogShows(CVendraWrapDlg& panel, const QString& text)
{
    return LogCount(panel, text) > 0;
}

// The login dialog as a person drives it, with the window's rules: the
// number typed (unless the window gave it), the box left with Tab, the
// password typed and, when a picture is shown, its text read off it (here:
// asked of the world that drew it). The dialog is kept open after a refusal
// when `refused` is given, which then holds what it showed.
std::optional<LoginOutcome> LogInThroughTheDialog(StartupData& startup, const CVendraDlg::LoginRequest& request,
                                                  uint32_t uin, const char* password, QString* refused = nullptr)
{
    CLoginDlg dialog(startup.EndpointsInForce(), startup.Config(), nullptr, request.preset, request.in_use);
    dialog.show();
    // The first scan's settings dialog of an account logged in before may
    // come and go at any time meanwhile, taking the focus with it: the keys
    // are typed only while the login dialog is active and idle.
    const auto ready = [&] {
        dialog.activateWindow();
        return dialog.isActiveWindow() && !dialog.Busy();
    };
    if (!QTest::qWaitFor(ready, 10000))
        return std::nullopt;
    if (request.preset == 0) {
        dialog.UinBox()->setFocus();
        dialog.UinBox()->lineEdit()->clear();
        QTest::keyClicks(dialog.UinBox()->lineEdit(), QString::number(uin));
        // A settings dialog that came and went while the number was typed
        // took the focus away; Tab is pressed once the login has it back.
        if (!QTest::qWaitFor(ready, 10000))
            return std::nullopt;
        QTest::keyClick(dialog.UinBox()->lineEdit(), Qt::Key_Tab);
        if (!QTest::qWaitFor(ready, 10000))
            return std::nullopt;
    } else if (dialog.UinBox()->currentText() != QString::number(uin)) {
        return std::nullopt;
    }
    dialog.PasswordBox()->setText(QString::fromUtf8(password));
    if (dialog.VerifyBox()->isEnabled()) {
        if (!QTest::qWaitFor([&] { return !dialog.CaptchaImage().isNull(); }, 10000))
            return std::nullopt;
        const std::string text = startup.EmbeddedWorldInstance()->Web().Sessions().CaptchaText(uin);
        QTest::keyClicks(dialog.VerifyBox(), QString::fromStdString(text));
    }
    dialog.LoginButton()->click();
    if (refused != nullptr) {
        *refused = dialog.UinBox()->currentText();
        return dialog.isVisible() ? std::nullopt : dialog.Outcome();
    }
    (void)QTest::qWaitFor([&] { return dialog.Outcome().has_value(); }, 10000);
    return dialog.Outcome();
}

std::string Fetch(const QUrl& url)
{
    CHttpClient client;
    client.Open(url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString().toStdString());
    if (client.Get("/?" + url.query(QUrl::FullyEncoded).toStdString()) != 0)
        return {};
    return std::string(client.Body().View());
}

} // namespace

class WorldWindowTest : public QObject {
    Q_OBJECT

private slots:
    void twoAccountsScanInTheWindowThenLogOutAndExit()
    {
        TempDir folder;
        InstallProgramFolder(folder);
        const fs::path previous = fs::current_path();
        fs::current_path(folder.File(""));
        PromptRecorder prompts(true);
        {
            CGameConfig config(folder.File("config.xml"), folder.File("key"));
            StartupData startup(config);
            std::string error;
            QVERIFY2(startup.Load({100.0}, error) == 0, error.c_str());
            UiDispatcher dispatcher;
            CVendraDlg window(dispatcher);
            window.Attach(startup.Accounts(), config, QUrl());
            window.show();
            // Each account's first scan asks for its settings; they are saved as shown.
            auto firstUse = std::make_unique<SettingsDialogAnswerer>(true);
            // The second needs a captcha.
            const std::pair<uint32_t, const char*> accounts[] = {{20260001, "demo0001"}, {20260004, "demo0004"}};
            for (const auto& [uin, password] : accounts) {
                window.SetLoginPrompt([&, uin = uin, password = password](const CVendraDlg::LoginRequest& request) {
                    return LogInThroughTheDialog(startup, request, uin, password);
                });
                window.ShowLoginDialog(false);
            }
            QCOMPARE(window.AccountList()->topLevelItemCount(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(firstUse->answered, 2, 20000);
            firstUse.reset();

            const QString perfect = QString::fromUtf8("【迎宾】完成！完美迎宾！");
            for (const auto& [uin, password] : accounts) {
                CVendraWrapDlg& panel = *window.Registry().Find(uin);
                QTRY_VERIFY_WITH_TIMEOUT(LogShows(panel, perfect), 90000);
                QTRY_VERIFY_WITH_TIMEOUT(panel.ShownStats() != CAccountRunner::InitialStats(), 10000);
                QVERIFY(panel.PageSet().user->NameLabel()->text() != QStringLiteral("-"));
                QVERIFY(panel.PageSet().user->StoreList()->item(0, 1) != nullptr);
            }
            // The tycoon page's lower half: the player's fame and the tycoons known.
            CVendraWrapDlg& watched = *window.Registry().CurrentPanel();
            watched.Tabs()->setCurrentIndex(1);
            QVERIFY(watched.PageSet().boss->FameLabel()->text().startsWith(QString::fromUtf8("业界知名度：LV1 [ ")));
            QVERIFY(watched.PageSet().boss->FriendlinessList()->rowCount() > 0);
            watched.Tabs()->setCurrentIndex(0);
            for (int row = 0; row < 2; ++row)
                QCOMPARE(window.AccountList()->topLevelItem(row)->text(1), QString::fromUtf8("正在工作"));

            // A second login of a playing number is refused before the login
            // servers hear of it: the running account keeps its login key.
            WebSessions& web = startup.EmbeddedWorldInstance()->Web().Sessions();
            const std::string key = web.LoginKey(20260001);
            QString kept;
            window.SetLoginPrompt([&](const CVendraDlg::LoginRequest& request) {
                return LogInThroughTheDialog(startup, request, 20260001, "demo0001", &kept);
            });
            prompts.texts.clear();
            window.ShowLoginDialog(false);
            QCOMPARE(prompts.texts, QStringList{QString::fromUtf8("该号码已经登录")});
            QCOMPARE(kept, QStringLiteral("20260001"));
            QCOMPARE(web.LoginKey(20260001), key);
            QCOMPARE(window.AccountList()->topLevelItemCount(), 2);

            // A login that ages out ends that account's scan once, at its
            // next key fetch, and the window offers to log it in again.
            CVendraWrapDlg& expiring = *window.Registry().Find(20260004);
            uint32_t offered = 0;
            window.SetLoginPrompt([&](const CVendraDlg::LoginRequest& request) {
                offered = request.preset;
                return LogInThroughTheDialog(startup, request, 20260004, "demo0004");
            });
            const QString expired = QString::fromUtf8("登录已失效（QQ登录已过期或在别处重新登录）");
            const QString fetched = QString::fromUtf8("获取登录信息成功");
            const int fetchesBefore = LogCount(expiring, fetched);
            web.ExpireLogin(20260004);
            QTRY_COMPARE_WITH_TIMEOUT(offered, 20260004u, 60000);
            QCOMPARE(LogCount(expiring, expired), 1);
            QCOMPARE(LogCount(expiring, QString::fromUtf8("重新连接失败")), 0);
            QVERIFY(prompts.texts.last().contains(QStringLiteral("20260004")));
            // Logged in again, it plays on with its new key.
            QTRY_VERIFY_WITH_TIMEOUT(LogCount(expiring, fetched) > fetchesBefore, 30000);
            QCOMPARE(expiring.Runner().Status(), std::string("正在工作"));
            QVERIFY(!expiring.Runner().LoginExpired());

            // The settings dialog changes the pause between rounds while the
            // scan runs: the next round that ends follows it.
            {
                SettingsDialogAnswerer change(true, [](CSettingDlg& dialog) {
                    dialog.Edit(&AccountSettings::rescan_interval)->setText(QStringLiteral("7"));
                });
                window.SelectAccount(20260001);
                window.SettingsButton()->click();
                QTRY_COMPARE_WITH_TIMEOUT(change.answered, 1, 10000);
            }
            QCOMPARE(config.GetSettings(20260001).rescan_interval, 7);
            QTRY_VERIFY_WITH_TIMEOUT(LogShows(*window.Registry().Find(20260001),
                                              QString::fromUtf8("一轮扫描结束。 7 分钟后重新扫描！")),
                                     60000);
            // The next round fetches its keys with the login key it always had.
            const int fetches = LogCount(*window.Registry().Find(20260001), fetched);
            QTRY_VERIFY_WITH_TIMEOUT(LogCount(*window.Registry().Find(20260001), fetched) > fetches, 30000);

            // The game window shows the world's page of the account's stores,
            // after the scan stopped; keys the world never issued get no page.
            window.SelectAccount(20260004);
            std::string page;
            window.SetGameWindow([&](const QUrl& url) {
                QVERIFY(window.Registry().Find(20260004)->Runner().RunState() == EngineRunState::Stopped);
                page = Fetch(url);
                QUrl forged = url;
                forged.setQuery(url.query().replace(QStringLiteral("openkey="), QStringLiteral("openkey=x")));
                QVERIFY(Fetch(forged).find("登录已失效") != std::string::npos);
            });
            window.OpenGameWindow(GamePlatform::Pengyou);
            for (const char* shown : {"验证码店长", "水果妹便利店", "等级 15", "库存"})
                QVERIFY2(page.find(shown) != std::string::npos, shown);
            QTRY_COMPARE(window.AccountList()->topLevelItem(1)->text(1), QString::fromUtf8("扫描结束"));

            window.SelectAccount(20260004);
            window.LogoutButton()->click();
            QCOMPARE(window.AccountList()->topLevelItemCount(), 1);
            QVERIFY(window.close());
            QVERIFY(window.Registry().Empty());
        }
        fs::current_path(previous);
        // Each account's file holds what its list showed.
        for (const char* uin : {"20260001", "20260004"})
            QVERIFY(fs::exists(folder.File(std::string("logs/") + uin)));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the window remembers goes to a folder of the run's, not the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QApplication app(argc, argv);
    WorldWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WorldWindowTest.moc"

// The window against the embedded world, in one process on the offscreen
// platform: two demo accounts log in over the world's web login and scan
// at once on a fast clock, until each panel shows a finished welcome; then
// one logs out and the window closes, every scan ending first. The
// thread sanitizer's leg runs it too, for the hand-over of the engines'
// calls to the UI thread.

#include "UiFixture.h"

#include "config/CGameConfig.h"
#include "login/CWebLogin.h"
#include "startup/StartupData.h"
#include "ui/CVendraDlg.h"
#include "ui/CVendraUserDlg.h"
#include "ui/LogListModel.h"

#include <QApplication>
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

bool LogShows(CVendraWrapDlg& panel, const QString& text)
{
    const LogListModel& model = panel.LogModel();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row), Qt::DisplayRole).toString().contains(text))
            return true;
    return false;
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
            SettingsDialogAnswerer firstUse(true);
            const std::pair<uint32_t, const char*> accounts[] = {{20260001, "demo0001"}, {20260002, "demo0002"}};
            for (const auto& [uin, password] : accounts) {
                window.SetLoginPrompt([&, uin = uin, password = password]() -> std::optional<LoginOutcome> {
                    CWebLogin login(startup.EndpointsInForce(), config);
                    if (login.CheckAccount(uin) != 0)
                        return std::nullopt;
                    const LoginReport report =
                        login.Login({std::to_string(uin), password, login.VerifyCode(), true, true});
                    if (report.result != 0)
                        return std::nullopt;
                    return LoginOutcome{login.Uin(), login.Skey(), login.StartScan() != 0};
                });
                window.ShowLoginDialog(false);
            }
            QCOMPARE(window.AccountList()->topLevelItemCount(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(firstUse.answered, 2, 20000);

            const QString perfect = QString::fromUtf8("【迎宾】完成！完美迎宾！");
            for (const auto& [uin, password] : accounts) {
                CVendraWrapDlg& panel = *window.Registry().Find(uin);
                QTRY_VERIFY_WITH_TIMEOUT(LogShows(panel, perfect), 90000);
                QTRY_VERIFY_WITH_TIMEOUT(panel.ShownStats() != CAccountRunner::InitialStats(), 10000);
                QVERIFY(panel.PageSet().user->NameLabel()->text() != QStringLiteral("-"));
                QVERIFY(panel.PageSet().user->StoreList()->item(0, 1) != nullptr);
            }
            for (int row = 0; row < 2; ++row)
                QCOMPARE(window.AccountList()->topLevelItem(row)->text(1), QString::fromUtf8("正在工作"));

            window.SelectAccount(20260002);
            window.LogoutButton()->click();
            QCOMPARE(window.AccountList()->topLevelItemCount(), 1);
            QVERIFY(window.close());
            QVERIFY(window.Registry().Empty());
        }
        fs::current_path(previous);
        // Each account's file holds what its list showed.
        for (const char* uin : {"20260001", "20260002"})
            QVERIFY(fs::exists(folder.File(std::string("logs/") + uin)));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WorldWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WorldWindowTest.moc"

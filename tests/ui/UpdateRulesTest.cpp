// The version check and the update dialog as a person meets them, against
// the maker's site of the world: what is offered, what the buttons do, what
// a good and a failed update show, and a mandatory update cancelled.

#include "UiFixture.h"

#include "../update/UpdateSupport.h"
#include "config/CGameConfig.h"
#include "ui/CUpdateDlg.h"
#include "ui/CVendraDlg.h"
#include "world/web/MakerSite.h"
#include "world/web/MinisignSigner.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `act` on the update dialog once it is shown; it runs modally, so the
// test's own code would wait until it closed.
void OnUpdateDialog(std::function<void(CUpdateDlg&)> act)
{
    // The timer lives on the heap because this function returns before the dialog exists. Its
    // ticks come from whichever event loop runs next, the dialog's own modal one included, so a
    // test must call this before the code that opens the dialog.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CUpdateDlg*>(widget); dialog != nullptr && dialog->isVisible()) {
                // The polling ends before the action runs. An action that runs an event loop of
                // its own would otherwise be called again by the next tick. The timer goes by
                // deleteLater because its own signal is still being handled.
                poll->stop();
                poll->deleteLater();
                act(*dialog);
                return;
            }
    });
    poll->start(10);
}

} // namespace

class UpdateRulesTest : public QObject {
    Q_OBJECT

    // What one test has: made in this order, gone in the reverse one.
    struct Parts {
        // Declared first, as the config below takes its paths from it, and so removed last.
        TempDir dir;
        HeldKeys keys;
        CGameConfig config{dir.File("config.xml"), dir.File("key")};
        UiDispatcher dispatcher;
        MakerSite maker;
        MinisignSigner signer;
        std::unique_ptr<CVendraDlg> window;
        ~Parts()
        {
            // The keys are let go before the window is taken down. The window goes next, while the
            // dispatcher and the config it was given are still there.
            keys.Release();
            window.reset();
        }
    };
    std::unique_ptr<Parts> parts;
    // The zip bytes that Offer publishes and signs. A test that wants another archive sets it
    // before calling Offer.
    std::string archive;

    std::string Program() const { return parts->dir.File("program"); }

    // The signature is made from the archive as it stands at the call. With the default of -1 the
    // dialog learns the archive's true size, as the first test checks; another number makes the
    // announced size and the download differ.
    void Offer(int version, int force, int64_t announced = -1)
    {
        parts->maker.SetRelease({version, force, archive, parts->signer.Sign(archive, "file:update.zip"), announced});
    }

    // The port is read from the running site, so init starts the site before this is first called.
    Endpoint MakerEndpoint() const
    {
        Endpoint endpoint = Endpoint::Web("127.0.0.1");
        endpoint.port = static_cast<uint16_t>(parts->maker.Port());
        return endpoint;
    }

    // The dialog as the main window makes it, without the notes page.
    std::unique_ptr<CUpdateDlg> MakeDialog(int64_t announced)
    {
        auto dialog = std::make_unique<CUpdateDlg>(QUrl(QString::fromStdString(MakerEndpoint().BaseUrl())), QUrl(),
                                                   parts->signer.PublicKey(), Program());
        // The version check is left out here, so the address and the size it would have brought
        // are set by hand, before the update button can be clicked.
        dialog->update_url = MakerEndpoint().BaseUrl() + MakerSite::kArchivePath;
        dialog->expected_size = static_cast<int32_t>(announced);
        dialog->show();
        return dialog;
    }

private slots:
    // Qt Test calls this before each slot, so no test sees the files, the offers or the window of
    // the one before.
    void init()
    {
        parts = std::make_unique<Parts>();
        QCOMPARE(parts->maker.Start(), 0);
        // The key pair has to exist before PublicKey is handed to the context and before Offer
        // signs anything.
        QCOMPARE(parts->signer.Generate(), 0);
        std::filesystem::create_directories(Program());
        // This text is the mark the tests read back: as long as it is there, no update has been
        // written over the program.
        WriteFile(Program() + "/vendra", "old program");
        // One entry replaces a file that exists, the other lies in a folder that doesn't exist
        // yet, so a good update is seen to do both.
        archive = MakeZip({"exec:vendra=new program", "file:xml/items.xml=<items/>"});
        QVERIFY(!archive.empty());

        AccountContext context = HeldContext(parts->keys, parts->dir);
        context.work_dir = Program();
        context.endpoints.maker_web = MakerEndpoint();
        context.endpoints.update_key = parts->signer.PublicKey();
        parts->window = std::make_unique<CVendraDlg>(parts->dispatcher);
        parts->window->Attach(context, parts->config, QUrl());
    }

    void cleanup() { parts.reset(); }

    // Slots run in this order: the last one ends the program, after which
    // no modal loop of this test program runs again.
    void versionNineteenOffersNothingAndTwentyTheUpdate()
    {
        // Marked mandatory on purpose: the version number alone decides, and 19 shows no dialog
        // even so.
        Offer(19, 1);
        parts->window->StartVersionCheck();
        // Nothing signals that no dialog will come, so the event loop gets a second in which a
        // wrong one could show up.
        QTest::qWait(1000);
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        Offer(20, 0);
        bool shown = false;
        // Armed before the check starts. The captured flag stays valid because the test waits
        // below until the action has set it.
        OnUpdateDialog([&](CUpdateDlg& dialog) {
            shown = true;
            QCOMPARE(dialog.windowTitle(), QString::fromUtf8("自动更新"));
            QCOMPARE(dialog.StatusText()->text(), QString::fromUtf8("请立即更新到最新版本！"));
            QCOMPARE(dialog.UpdateButton()->text(), QString::fromUtf8("立即更新"));
            QCOMPARE(dialog.CancelButton()->text(), QString::fromUtf8("取消"));
            QCOMPARE(dialog.expected_size, static_cast<int32_t>(archive.size()));
            dialog.CancelButton()->click();
        });
        parts->window->StartVersionCheck();
        QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
        // The flag is set at the start of the action, so the modal loop may still be closing here.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!parts->window->Ended()); // not mandatory: the program goes on
        QCOMPARE(ReadFile(Program() + "/vendra"), std::string("old program"));
    }

    void aShortOrLongArchiveFailsAndLetsTheUserTryAgain()
    {
        PromptRecorder prompts;
        UrlCatcher browser;
        const QString site = QStringLiteral("http://127.0.0.1:%1").arg(parts->maker.Port());
        // For an archive of 1000 bytes the site announces 1001, then 999. The signature fits the
        // archive both times, so the size is what makes the update fail.
        for (const int64_t off : {+1, -1}) {
            const int64_t announced = static_cast<int64_t>(archive.size()) + off;
            Offer(20, 0, announced);
            auto dialog = MakeDialog(announced);
            dialog->UpdateButton()->click();
            QVERIFY(!dialog->UpdateButton()->isEnabled());
            QCOMPARE(dialog->StatusText()->text(), QString::fromUtf8("正在更新……长时间无反应请登陆官网手动下载！"));
            // The button coming back is the sign that the failure has been dealt with; the prompt
            // and the page are looked at after it.
            QTRY_VERIFY_WITH_TIMEOUT(dialog->UpdateButton()->isEnabled(), 10000);
            // Taken out of the list, so the second round can't pass on the first round's message.
            QCOMPARE(prompts.texts.takeLast(), QString::fromUtf8("更新失败！请登陆") + site + QString::fromUtf8("下载"));
            QCOMPARE(browser.opened.takeLast(), QUrl(site + QStringLiteral("/vendra/index.html")));
        }
        QCOMPARE(ReadFile(Program() + "/vendra"), std::string("old program"));
        // The folder comes from the archive alone; its absence shows that not even a part was
        // unpacked.
        QVERIFY(!std::filesystem::exists(Program() + "/xml"));
    }

    void aGoodUpdateReplacesTheFilesAndAsksTheProgramToEnd()
    {
        PromptRecorder prompts;
        Offer(20, 0);
        auto dialog = MakeDialog(static_cast<int64_t>(archive.size()));
        // The spy is in place before the click, or the signal could be missed.
        QSignalSpy installed(dialog.get(), &CUpdateDlg::Installed);
        dialog->UpdateButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(installed.size(), 1, 10000);
        QCOMPARE(prompts.texts, QStringList{QString::fromUtf8("更新成功！请重新打开新版本的\"Kestrune\"！")});
        // The bar counts bytes, so its end value is the archive's size.
        QCOMPARE(dialog->Progress()->value(), static_cast<int>(archive.size()));
        QCOMPARE(ReadFile(Program() + "/vendra"), std::string("new program"));
        QCOMPARE(ReadFile(Program() + "/xml/items.xml"), std::string("<items/>"));
    }

    void aCancelWhileDownloadingStopsTheDownloadAndWritesNothing()
    {
        // The 16 MiB tail (16,777,216 bytes) keeps the download from being a matter of one small
        // packet. It is added before Offer, so the signature and the size cover it.
        archive = MakeZip({"zeros:padding=8", "exec:vendra=new program"}) + std::string(16 << 20, 'p');
        Offer(20, 0);
        auto dialog = MakeDialog(static_cast<int64_t>(archive.size()));
        dialog->UpdateButton()->click();
        QVERIFY(dialog->Downloading());
        dialog->CancelButton()->click();
        // No event loop runs between the click and this check: the cancel itself must stop the
        // transfer.
        QVERIFY(!dialog->Downloading());
        QCOMPARE(dialog->result(), static_cast<int>(QDialog::Rejected));
        QCOMPARE(ReadFile(Program() + "/vendra"), std::string("old program"));
    }

    // Installed, the program's files are the package manager's: the dialog
    // only points to the download page, and closes as "取消" does, so that a
    // mandatory update still ends the program.
    void anInstalledProgramOpensTheDownloadPageAndWritesNothing()
    {
        UrlCatcher browser;
        Offer(20, 1);
        const QString site = QStringLiteral("http://127.0.0.1:%1").arg(parts->maker.Port());
        // Built here and not by MakeDialog, because the last argument isn't the program's folder
        // this time.
        CUpdateDlg dialog(QUrl(site), QUrl(), parts->signer.PublicKey(), "");
        dialog.update_url = MakerEndpoint().BaseUrl() + MakerSite::kArchivePath;
        dialog.expected_size = static_cast<int32_t>(archive.size());
        dialog.show();
        QCOMPARE(dialog.StatusText()->text(), QString::fromUtf8("有新版本可用！请到官网下载新版本的安装包更新。"));
        QCOMPARE(dialog.UpdateButton()->text(), QString::fromUtf8("打开下载页面"));
        QVERIFY(!dialog.Progress()->isVisible());
        dialog.UpdateButton()->click();
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(site + QStringLiteral("/vendra/index.html"))});
        QVERIFY(!dialog.Downloading());
        // The caller sees the same result as after a cancel and so treats a mandatory update
        // alike.
        QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ReadFile(Program() + "/vendra"), std::string("old program"));
    }

    void aMandatoryUpdateCancelledEndsTheProgram()
    {
        Offer(20, 1);
        VersionInfo info;
        // Fetched by hand, so the request below can be made directly, without the window's own
        // version check.
        QCOMPARE(info.Fetch(MakerEndpoint()), 0);
        QCOMPARE(info.force, 1);
        OnUpdateDialog([](CUpdateDlg& dialog) { dialog.CancelButton()->click(); });
        // This call returns once the dialog has been closed by the action armed above, so the
        // window's state can be checked at once.
        parts->window->OnUpdateRequest(1, info);
        QVERIFY(parts->window->Ended());
        QCOMPARE(ReadFile(Program() + "/vendra"), std::string("old program"));
    }
};

int RunUpdateRulesTest(int argc, char** argv)
{
    UpdateRulesTest test;
    // The result is the number of failed tests, zero when they all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "UpdateRulesTest.moc"

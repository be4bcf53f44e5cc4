// The desktop channel against a notification server on a session bus of
// the test's own (dbus-run-session), and the "通知" dialog's rules on the
// offscreen platform.

#include "UiFixture.h"

#include "config/CGameConfig.h"
#include "ui/CNotifyDlg.h"
#include "ui/DesktopChannel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Two QtTest classes cover the notice path from both ends. The first sends a notice over D-Bus to
// a child Python process, reads what arrived from the JSON lines that process logs, and has it
// click notices through commands on its standard input. The second puts CNotifyDlg over a
// configuration loaded from a temporary directory and compares what is shown, what is stored and
// what is sent for a trial. Several checks cross threads, so they wait with the event loop running
// and let the worker finish before reading what it wrote.
const QString kService = QStringLiteral("org.freedesktop.Notifications");

// The number and the name reappear in the expected summary, and the number must also come back
// from the click, so changing them here means changing those checks.
Notice ExpiredLogin()
{
    Notice notice;
    notice.kind = NoticeKind::LoginExpired;
    notice.uin = 20260001;
    notice.player = "水果妹";
    notice.text = "登录已失效，请在程序中重新登录该号码";
    return notice;
}

// The notification server of tests/ui/notify_server.py, on the session bus.
class NotifyServer {
public:
    // Starting the process does not wait for the script, so WaitReady must succeed before a notice
    // is sent. The script's error output is forwarded and appears with the test's own.
    explicit NotifyServer(const QString& log)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VENDRA_TEST_DIR "/notify_server.py"), log});
    }
    // Closing the write channel gives the script end of file on its input and five seconds to
    // leave. After a kill the second wait collects the child before QProcess is destroyed; if it
    // has already ended, that wait returns at once.
    ~NotifyServer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    // Owning the bus name is the sign of readiness. Gives false after ten seconds without it.
    bool WaitReady()
    {
        return QTest::qWaitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
        }, 10000);
    }
    // Writes one command line, such as "click 7 default". QProcess sends buffered input from the
    // event loop, so the caller has to run the loop afterwards for the click to leave.
    void Click(uint id, const char* action)
    {
        process_.write(QStringLiteral("click %1 %2\n").arg(id).arg(QString::fromLatin1(action)).toUtf8());
    }

private:
    QProcess process_;
};

// One object for each non-empty line; the newline that ends the log leaves an empty last piece,
// which is skipped. A log that cannot be opened gives an empty list, and a line that is not JSON
// still counts, as an empty object.
QList<QJsonObject> Calls(const QString& log)
{
    QList<QJsonObject> calls;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            calls << QJsonDocument::fromJson(line).object();
    return calls;
}

} // namespace

class DesktopChannelTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAServerTheFailureIsSaid()
    {
        // With no bus at all the call would fail for another reason than the missing service, so
        // this is ruled out first.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        DesktopNotices notices(nullptr);
        std::string error;
        QCOMPARE(notices.Show(ExpiredLogin(), error), -1);
        QVERIFY2(QString::fromStdString(error).contains(QStringLiteral("ServiceUnknown")), error.c_str());
    }

    void aNoticeReachesTheServerAndItsClickShowsTheAccount()
    {
        TempDir dir;
        const QString log = QString::fromStdString(dir.File("calls.jsonl"));
        NotifyServer server(log);
        // Sending before the name is owned would end in the failure the test above expects.
        QVERIFY(server.WaitReady());
        DesktopNotices notices(nullptr);
        QSignalSpy clicked(&notices, &DesktopNotices::Clicked);

        // From a thread other than the UI's, as the notifier's queue sends.
        std::atomic<int> result{1};
        std::string error;
        // The result starts at 1, which stands for "not returned yet", and success is 0. The
        // string is not atomic, so it is read only after the join.
        std::thread sender([&] { result = DesktopChannel(notices).Send(ExpiredLogin(), error); });
        // Waiting this way keeps the UI thread's event loop turning while the other thread sends;
        // a bare join would stop it.
        QVERIFY(QTest::qWaitFor([&] { return result.load() != 1; }, 10000));
        sender.join();
        QCOMPARE(result.load(), 0);
        QVERIFY2(error.empty(), error.c_str());

        const QList<QJsonObject> calls = Calls(log);
        QCOMPARE(calls.size(), 1);
        const QJsonObject call = calls.first();
        QCOMPARE(call[QStringLiteral("app_name")].toString(), QStringLiteral("Kestrune"));
        QCOMPARE(call[QStringLiteral("summary")].toString(), QString::fromUtf8("QQ 20260001（水果妹）"));
        QCOMPARE(call[QStringLiteral("body")].toString(), QString::fromUtf8("登录已失效，请在程序中重新登录该号码"));
        // "default" is the action a notification server reports when the notice itself is clicked.
        QVERIFY(call[QStringLiteral("actions")].toArray().contains(QStringLiteral("default")));
        // The program's own icon, as a picture the server can open.
        const QUrl icon(call[QStringLiteral("app_icon")].toString());
        QVERIFY2(icon.isLocalFile() && !QImage(icon.toLocalFile()).isNull(), qPrintable(icon.toString()));

        // Clicks must carry the id the server logged for this notice.
        const uint id = static_cast<uint>(call[QStringLiteral("id")].toInt());
        // Of the three clicks just the last matches in both id and action. The wrong ones go
        // first, so a signal raised for them would already be counted.
        server.Click(id + 100, "default"); // another program's
        server.Click(id, "other");
        server.Click(id, "default");
        QVERIFY(clicked.wait(10000));
        // Leaves time for a surplus signal to arrive before the count is checked.
        QTest::qWait(200);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().value<uint32_t>(), 20260001u);
    }
};

class NotifyDialogTest : public QObject {
    Q_OBJECT

private:
    // Writes the smallest configuration with one user and loads it, giving null if loading fails.
    // The directory must outlive the result, whose paths lie inside it.
    std::unique_ptr<CGameConfig> Store(const TempDir& dir)
    {
        WriteFile(dir.File("config.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><users id=\"0\" passwd=\"\"/></main>");
        auto config = std::make_unique<CGameConfig>(dir.File("config.xml"), dir.File("key/password.key"));
        if (config->Load() != 0)
            return nullptr;
        return config;
    }

private slots:
    void theShownValuesAreTheSavedOnesAndComeBackFromTheFile()
    {
        TempDir dir;
        auto config = Store(dir);
        QVERIFY(config);
        // These values are set in memory and not yet saved, so the dialog can have them only from
        // the object it is given.
        config->notify.webhook.on = true;
        config->notify.webhook.url = "http://127.0.0.1:9/hook";
        config->notify.webhook.events = {"scan_failed"};
        config->notify.mail.on = true;
        config->notify.mail.server = "smtp://127.0.0.1:2525";
        config->notify.mail.password = "秘密";
        config->notify.mail.to = {"a@b.cn", "c@d.cn"};
        config->notify.mail.ca_file = "ca.pem";
        CNotifyDlg dialog(*config, {});
        QCOMPARE(dialog.Shown(), config->notify);
        QCOMPARE(dialog.MailPassword()->echoMode(), QLineEdit::Password);

        // The grid: row "scan_failed" is the fourth, "update_offered" the last;
        // the desktop column loses the one, the mail column the other.
        QTableWidget& grid = *dialog.Grid();
        grid.item(3, CNotifyDlg::kDesktop)->setCheckState(Qt::Unchecked);
        grid.item(9, CNotifyDlg::kMail)->setCheckState(Qt::Unchecked);
        dialog.Desktop()->setChecked(false);
        // Switching the desktop channel off and clearing its events are separate changes, and both
        // have to survive the save.
        const NotifySettings shown = dialog.Shown();
        QVERIFY(std::find(shown.desktop.events.begin(), shown.desktop.events.end(), "scan_failed") ==
                shown.desktop.events.end());
        // Clearing boxes in the other two columns must leave this one alone.
        QCOMPARE(shown.webhook.events, std::vector<std::string>{"scan_failed"});
        QCOMPARE(shown.mail.events.back(), std::string("history_unwritable"));
        QCOMPARE(shown.mail.ca_file, std::string("ca.pem"));

        QSignalSpy saved(&dialog, &CNotifyDlg::Saved);
        dialog.SaveButton()->click();
        QCOMPARE(saved.size(), 1);
        // A second object on the same two paths proves the values, the non-ASCII password
        // included, went through the file and not through shared memory.
        CGameConfig reread(dir.File("config.xml"), dir.File("key/password.key"));
        QCOMPARE(reread.Load(), 0);
        QCOMPARE(reread.notify, shown);
    }

    void wrongValuesAreSaidAndNothingIsSaved()
    {
        struct Case {
            const char* name;
            std::function<void(NotifySettings&)> change;
            const char* said;
        };
        // Each case starts from default settings and spoils one thing. The bad server comes with a
        // good recipient and the missing recipient with an accepted server, so the expected words
        // point to one rule. In the last, the line break would begin a new mail header.
        const Case cases[] = {
            {"webhook without http", [](NotifySettings& n) { n.webhook = {{true, {}}, "ftp://x", false}; }, "Webhook"},
            {"mail server", [](NotifySettings& n) { n.mail.on = true; n.mail.server = "x"; n.mail.to = {"a@b.cn"}; }, "邮件服务器"},
            {"no recipient", [](NotifySettings& n) { n.mail.on = true; n.mail.server = "smtp://x"; }, "收件人"},
            {"header in an address",
             [](NotifySettings& n) { n.mail.on = true; n.mail.server = "smtp://x"; n.mail.to = {"a@b.cn>\r\nBcc: c@d"}; },
             "收件人地址有误"},
        };
        for (const Case& c : cases) {
            NotifySettings settings;
            c.change(settings);
            QVERIFY2(CNotifyDlg::Problem(settings).contains(QString::fromUtf8(c.said)), c.name);
        }
        // An empty answer means the settings may be saved, and the defaults have to pass.
        QVERIFY(CNotifyDlg::Problem(NotifySettings()).isEmpty());

        TempDir dir;
        auto config = Store(dir);
        QVERIFY(config);
        const std::string before = ReadFile(dir.File("config.xml"));
        PromptRecorder prompts;
        CNotifyDlg dialog(*config, {});
        dialog.Webhook()->setChecked(true);
        // An address without a scheme is refused like one with the wrong scheme.
        dialog.WebhookUrl()->setText(QStringLiteral("hook.example.cn"));
        dialog.SaveButton()->click();
        QCOMPARE(prompts.texts.size(), 1);
        QVERIFY(dialog.isVisible() || dialog.result() != QDialog::Accepted);
        QCOMPARE(ReadFile(dir.File("config.xml")), before);
        // The refused values must not reach the configuration in memory either.
        QCOMPARE(config->notify, NotifySettings());
    }

    void theTestRunsOffTheUiThreadAndSaysEachChannelsOutcome()
    {
        TempDir dir;
        auto config = Store(dir);
        QVERIFY(config);
        std::atomic<bool> offUiThread{false};
        std::atomic<bool> release{false};
        NotifySettings tested;
        CNotifyDlg dialog(*config, [&](const NotifySettings& settings) {
            offUiThread = !UiDispatcher::OnUiThread();
            tested = settings;
            // Holds the trial open so the disabled button can be checked without a race. If this
            // ran on the UI thread, click() would not return, as release is set after it.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::vector<ChannelTry>{{"桌面", ""}, {"Webhook", "HTTP 500 from http://127.0.0.1:9/hook"}};
        });
        dialog.Webhook()->setChecked(true);
        dialog.WebhookUrl()->setText(QStringLiteral("http://127.0.0.1:9/hook"));
        dialog.TestButton()->click();
        QVERIFY(!dialog.TestButton()->isEnabled());
        release = true;
        // The button coming back on shows that the outcome has reached the dialog, so the plain
        // struct filled by the worker can be read from here on.
        QVERIFY(QTest::qWaitFor([&] { return dialog.TestButton()->isEnabled(); }, 10000));
        QVERIFY(offUiThread);
        // The shown settings, unsaved.
        QCOMPARE(tested.webhook.url, std::string("http://127.0.0.1:9/hook"));
        // An empty error string reads as success; other text is appended to the failure line.
        QCOMPARE(dialog.TestResult()->text(),
                 QString::fromUtf8("桌面：发送成功\nWebhook：发送失败：HTTP 500 from http://127.0.0.1:9/hook"));
        QCOMPARE(CNotifyDlg::Report({}), QString::fromUtf8("没有开启任何通知渠道"));
    }
};

int main(int argc, char** argv)
{
    // Qt reads the platform name while QApplication is built, so it has to be set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DesktopChannelTest desktop;
    NotifyDialogTest dialog;
    // The single bar runs both classes even when one fails, and a failure in either makes the exit
    // code non-zero.
    return QTest::qExec(&desktop, argc, argv) | QTest::qExec(&dialog, argc, argv);
}

#include "NotifyTest.moc"

#include "ui/CVendraApp.h"

#include "ui/CVendraDlg.h"
#include "ui/CVendraWrapDlg.h"
#include "ui/NoticePage.h"
#include "ui/UiDispatcher.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace {

// A face that has every Chinese character of the texts; the system's
// fallback finds one too, but picks a different face per character.
void UseChineseFont(QApplication& app)
{
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans CJK"}) {
        if (QFontDatabase::hasFamily(QString::fromUtf8(family))) {
            QFont font = app.font();
            font.setFamily(QString::fromUtf8(family));
            app.setFont(font);
            return;
        }
    }
}

// The program speaks Chinese whatever the system's language: Qt's own
// buttons, context menus and dialogs too ("确定", not "OK"). Without the
// translation files installed they stay English, which is no reason to stop.
void UseChineseQt(QApplication& app, QTranslator& translator)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

} // namespace

int CVendraApp::Run(int argc, char** argv, const StartupOptions& options, const CommandLineLogins& logins,
                    const std::function<bool()>& stopRequested)
{
    PrepareNoticeBrowser();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    UseChineseFont(app);
    QTranslator qtTexts;
    UseChineseQt(app, qtTexts);
    UiDispatcher& dispatcher = UiDispatcher::Main();
    StartupData startup;
    CVendraDlg window(dispatcher);
    if (window.LoadStartupData(startup, options) != 0)
        return 1;
    window.show();
    window.StartVersionCheck();
    const std::vector<LoginOutcome> given = logins ? logins(startup.Accounts(), startup.Config()) : std::vector<LoginOutcome>{};
    for (const LoginOutcome& account : given)
        if (CVendraWrapDlg* panel = window.AddAccount(account.uin, account.skey); panel != nullptr) {
            window.TellSaveFailure(*panel);
            panel->StartButton()->click();
        }
    if (given.empty())
        window.ShowLoginDialog(true);
    if (window.Ended())
        return 0;
    window.AddTrayIcon();
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, [&] {
        if (stopRequested && stopRequested())
            window.EndWithoutAsking();
    });
    stopWatch.start(100);
    app.exec();
    window.EndWithoutAsking();
    return 0;
}

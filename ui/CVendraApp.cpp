#include "ui/CVendraApp.h"

#include "ui/CVendraDlg.h"
#include "ui/CVendraWrapDlg.h"
#include "ui/AppIcon.h"
#include "ui/NoticePage.h"
#include "ui/RunningWindow.h"
#include "ui/UiDispatcher.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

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
    // The window's class and icon are the menu entry's, so that docks and
    // task bars put the window under it.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    QApplication::setWindowIcon(AppIcon());
    UseChineseFont(app);
    QTranslator qtTexts;
    UseChineseQt(app, qtTexts);
    UiDispatcher& dispatcher = UiDispatcher::Main();
    StartupData startup;
    CVendraDlg window(dispatcher);
    if (const int loaded = window.LoadStartupData(startup, options); loaded != 0)
        return loaded > 0 ? 0 : 1;
    window.show();
    RunningWindow running;
    if (!running.Listen(QString::fromStdString(startup.Folders().DataFolder()), window))
        std::fprintf(stderr, "vendra: a second start cannot bring this window forward: %s\n",
                     running.ErrorText().toUtf8().constData());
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

#include "ui/NoticePage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

QWidget* MakeNoticePage(const QUrl& url, QWidget* parent)
{
    auto* view = new QWebEngineView(parent);
    view->setUrl(url);
    return view;
}

void PrepareNoticeBrowser()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The browser's start-up report and Chromium's own error lines are for
    // its developers; standard error is kept for what the user should read.
    // The program itself writes no informational Qt messages, so the
    // default category's are the engine's (its "Sandboxing disabled by
    // user." repeats the line below). A user's own QT_LOGGING_RULES or
    // Chromium flags still win.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\ndefault.info=false"));
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3", 0);
    if (geteuid() != 0 || std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr)
        return;
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    std::fputs("vendra: running as root, so the notice page's browser runs without its sandbox "
               "(QTWEBENGINE_DISABLE_SANDBOX=1)\n",
               stderr);
}

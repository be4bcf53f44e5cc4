#include "ui/NoticePage.h"

#include <QCoreApplication>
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
    if (geteuid() != 0 || std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr)
        return;
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    std::fputs("vendra: running as root, so the notice page's browser runs without its sandbox "
               "(QTWEBENGINE_DISABLE_SANDBOX=1)\n",
               stderr);
}

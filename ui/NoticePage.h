#pragma once
// The maker's notice page inside the main window.

#include <QWidget>

class QUrl;

// A browser showing url.
QWidget* MakeNoticePage(const QUrl& url, QWidget* parent);
// Before the application object exists: the browser's sandbox cannot run
// for root, so that case turns it off the way Qt documents and says so once.
void PrepareNoticeBrowser();

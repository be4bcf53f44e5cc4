/*
 * Shows one web page in a resizable dialog, with a reload and a close button below it.
 */
#include "ui/COpenGameDlg.h"

#include "ui/DialogFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineView>

// The view starts without a parent; adding it to the layout makes it a child of the dialog, which
// then deletes it.
COpenGameDlg::COpenGameDlg(const QUrl& gameUrl, QWidget* parent) : QDialog(parent), view_(new QWebEngineView)
{
    setWindowTitle(QString::fromUtf8("QQ超市"));
    resize(965, 715);
    auto* reload = new QPushButton(QString::fromUtf8("刷新"));
    reload->setDefault(true);
    auto* close = new QPushButton(QString::fromUtf8("关闭"));
    connect(reload, &QPushButton::clicked, view_, &QWebEngineView::reload);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(reload);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    FrameDialog(*this, DialogSizing::Resizable);
    // Loading starts last, once the window is put together.
    view_->setUrl(gameUrl);
}

// The main window's side in the notification area: the icon with its menu
// and its tip, the notices, and hiding there when minimised.

#include "ui/CVendraDlg.h"

#include "ui/AccountCommands.h"
#include "ui/AppIcon.h"
#include "ui/WindowNotices.h"

#include <QEvent>
#include <QMenu>

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

void CVendraDlg::AddTrayIcon()
{
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    BuildTrayMenu();
    RefreshTrayTip();
    connect(tray_, &QSystemTrayIcon::activated, this, &CVendraDlg::OnTrayActivated);
    tray_->show();
    if (notices_)
        notices_->Desktop().SetTray(tray_);
}

void CVendraDlg::BuildTrayMenu()
{
    tray_menu_ = new QMenu(this);
    connect(tray_menu_->addAction(Text("显示主窗口")), &QAction::triggered, this,
            [this] { OnTrayActivated(QSystemTrayIcon::Trigger); });
    tray_menu_->addSeparator();
    connect(tray_menu_->addAction(Text("全部开始")), &QAction::triggered, this,
            [this] { ApplyScanCommand(AllPanels(registry_), ScanCommand::Start); });
    connect(tray_menu_->addAction(Text("全部停止")), &QAction::triggered, this,
            [this] { ApplyScanCommand(AllPanels(registry_), ScanCommand::Stop); });
    tray_menu_->addSeparator();
    // Through the close box's way, so that the exit is confirmed.
    connect(tray_menu_->addAction(Text("退出")), &QAction::triggered, this, &QWidget::close);
    tray_->setContextMenu(tray_menu_);
}

void CVendraDlg::RefreshTrayTip()
{
    // The tip holds at most 128 characters.
    if (tray_ != nullptr)
        tray_->setToolTip(TrayTip(Text(kProductText), CountScans(registry_)).left(128));
}

void CVendraDlg::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    showNormal();
    raise();
    activateWindow();
}

void CVendraDlg::ShowScanNotice(uint32_t uin, const QString& text)
{
    stopped_by_itself_.insert(uin);
    SetAccountStatus(uin, text);
    if (tray_ != nullptr)
        tray_->showMessage(QStringLiteral("Kestrune"), QStringLiteral("QQ %1：%2").arg(uin).arg(text),
                           QSystemTrayIcon::Information, 3000);
}

void CVendraDlg::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Without a tray to come back from, a hidden window would be lost: it
    // then stays an ordinary minimised window.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || tray_ == nullptr ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    hide();
    tray_->showMessage(Text("Kestrune已最小化"), Text("点击图标可以恢复"), QSystemTrayIcon::Information, 3000);
}

/*
 * Shows notices on the desktop and turns a click on one into Clicked with the notice's account
 * number. Show uses the tray icon if SetTray found a usable tray, and otherwise calls the
 * notification server on the D-Bus session bus. The tray path remembers one account, the bus path
 * a map from the server's ids to accounts; lock_ guards both.
 */
#include "ui/DesktopChannel.h"

#include "ui/AppIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kShownMs = 10'000;
// The program's name as the desktop shows it, as the tray's balloons do.
const QString kAppName = QStringLiteral("Kestrune");

QString Title(const Notice& notice)
{
    // An account number of 0 marks a notice that belongs to no account.
    if (notice.uin == 0)
        return kAppName;
    // Account 10001 with player Li gives "QQ 10001（Li）"; without a player name the brackets are
    // left out.
    QString title = QStringLiteral("QQ %1").arg(notice.uin);
    if (!notice.player.empty())
        title += QStringLiteral("（%1）").arg(QString::fromStdString(notice.player));
    return title;
}

} // namespace

DesktopNotices::DesktopNotices(QSystemTrayIcon* tray, QObject* parent)
    : QObject(parent), icon_file_(QDir::tempPath() + QStringLiteral("/kestrune-XXXXXX.png"))
{
    if (icon_file_.open() && AppIcon().pixmap(64, 64).save(&icon_file_, "PNG")) {
        // Flushed before the address is handed out, since the notification server reads the file
        // from another process. If opening or saving fails, icon_ stays empty and notices go
        // without a picture.
        icon_file_.flush();
        icon_ = QUrl::fromLocalFile(icon_file_.fileName()).toString();
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint)));
    SetTray(tray);
}

void DesktopNotices::SetTray(QSystemTrayIcon* tray)
{
    tray_ = tray;
    // Decided here and not again for each notice, so a tray that appears later counts only after
    // another SetTray.
    use_tray_ = tray != nullptr && QSystemTrayIcon::isSystemTrayAvailable();
    if (tray == nullptr)
        return;
    connect(tray, &QSystemTrayIcon::messageClicked, this, [this] {
        uint32_t uin = 0;
        {
            std::lock_guard guard(lock_);
            uin = tray_uin_;
        }
        // Emitted after the lock is released, so that a slot which shows another notice cannot
        // block on it.
        emit Clicked(uin);
    });
}

int DesktopNotices::Show(const Notice& notice, std::string& error)
{
    if (use_tray_) {
        // The tray icon belongs to the UI thread, so the notice is copied and queued. The 0
        // returned means queued, not shown.
        QMetaObject::invokeMethod(this, [this, notice] { ShowInTray(notice); }, Qt::QueuedConnection);
        return 0;
    }
    return ShowOnBus(notice, error);
}

void DesktopNotices::ShowInTray(const Notice& notice)
{
    // The tray may have been taken away while the notice was queued.
    if (tray_ == nullptr)
        return;
    {
        std::lock_guard guard(lock_);
        // messageClicked does not say which balloon was clicked, so the account of the latest one
        // is kept.
        tray_uin_ = notice.uin;
    }
    tray_->showMessage(Title(notice), QString::fromStdString(notice.text), QSystemTrayIcon::Information, kShownMs);
}

int DesktopNotices::ShowOnBus(const Notice& notice, std::string& error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = "no D-Bus session bus: " + bus.lastError().message().toStdString();
        return -1;
    }
    // Actions are pairs of key and caption; the key "default" stands for a click on the notice
    // itself and is the one that OnActionInvoked accepts. The casts below matter, because Qt
    // derives the D-Bus types from the C++ ones.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!icon_.isEmpty())
        hints.insert(QStringLiteral("image-path"), icon_);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    call << kAppName << uint(0) << icon_ << Title(notice)
         << QString::fromStdString(notice.text)
         << QStringList{QStringLiteral("default"), QStringLiteral("显示")} << hints << int(kShownMs);
    // Blocks the calling thread until the server answers or the timeout passes. The lock is taken
    // only afterwards, so the signal handlers do not wait for the server.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = "the desktop's notification server: " + reply.errorName().toStdString() + ": " +
                reply.errorMessage().toStdString();
        return -1;
    }
    std::lock_guard guard(lock_);
    shown_[reply.arguments().constFirst().toUInt()] = notice.uin;
    return 0;
}

void DesktopNotices::OnActionInvoked(uint id, const QString& action)
{
    uint32_t uin = 0;
    {
        std::lock_guard guard(lock_);
        const auto shown = shown_.find(id);
        // Another program's notification.
        if (shown == shown_.end() || action != QStringLiteral("default"))
            return;
        uin = shown->second;
    }
    emit Clicked(uin);
}

void DesktopNotices::OnClosed(uint id, uint)
{
    // Dropping the entry keeps the map from growing. Ids of other programs' notices arrive here
    // too and erase nothing.
    std::lock_guard guard(lock_);
    shown_.erase(id);
}

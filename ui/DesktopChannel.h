#pragma once
// Notices on the desktop: the tray's balloon where there is a tray, else a
// freedesktop notification over D-Bus with the program's name and icon, so
// that a desktop without a tray still shows them. A click on either asks
// for the main window on the notice's account.
//
// DesktopNotices lives on the UI thread with the window; DesktopChannel is
// what the notifier's queue holds and calls from its pool thread.

#include "notify/NoticeChannel.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTemporaryFile>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class DesktopNotices final : public QObject {
    Q_OBJECT
public:
    // UI thread. tray may be null (no tray icon); it is used only while the
    // system has a tray.
    explicit DesktopNotices(QSystemTrayIcon* tray, QObject* parent = nullptr);
    // UI thread: the tray icon, once there is one.
    void SetTray(QSystemTrayIcon* tray);

    // Any thread: 0 once the notice is shown or handed to the desktop's
    // notification server; otherwise error says why.
    int Show(const Notice& notice, std::string& error);

    // The D-Bus call's time-out: a server that hangs costs this much.
    static constexpr int kCallTimeoutMs = 5000;

signals:
    // The user clicked the notice of uin (0: of the program).
    void Clicked(uint32_t uin);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    int ShowOnBus(const Notice& notice, std::string& error);
    void ShowInTray(const Notice& notice);

    // UI thread only; the senders read whether there is one to show in.
    QPointer<QSystemTrayIcon> tray_;
    std::atomic<bool> use_tray_{false};
    // The program's icon as a file for the notification server, which takes
    // icons by name or path; it goes with the program.
    QTemporaryFile icon_file_;
    QString icon_;
    std::mutex lock_;
    // The account of each notification the server still shows.
    std::map<uint, uint32_t> shown_;
    uint32_t tray_uin_ = 0;
};

class DesktopChannel final : public INoticeChannel {
public:
    // notices outlives the channel's sends (the window owns both and ends the
    // notifier first).
    explicit DesktopChannel(DesktopNotices& notices) : notices_(notices) {}
    int Send(const Notice& notice, std::string& error) override { return notices_.Show(notice, error); }

private:
    DesktopNotices& notices_;
};

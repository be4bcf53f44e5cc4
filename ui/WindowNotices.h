#pragma once
// The window's notifications: the one sink every account and the window
// tell (its notifier rebuilt whenever the user saves new settings), the
// desktop channel, and the "通知" dialog.

#include "config/NotifySettings.h"
#include "notify/NoticeHub.h"
#include "ui/DesktopChannel.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class CGameConfig;
class IClock;
class TaskScheduler;

class WindowNotices final : public QObject {
    Q_OBJECT
public:
    // UI thread. config, scheduler and clock outlive this.
    WindowNotices(CGameConfig& config, TaskScheduler& scheduler, IClock& clock, QObject* parent = nullptr);
    ~WindowNotices() override;

    INoticeSink* Sink() { return &hub_; }
    DesktopNotices& Desktop() { return *desktop_; }
    // Why the settings in force could not make a notifier; empty when they did.
    const std::string& SetupError() const { return setup_error_; }

    // "通知": the dialog, modal; a save puts its settings in force at once.
    void OpenDialog(QWidget* parent);
    // Builds the notifier of settings and puts it in force.
    void Apply(const NotifySettings& settings);

signals:
    // A click on a desktop notice of uin (0: of the program).
    void ShowAccount(uint32_t uin);

private:
    CGameConfig& config_;
    TaskScheduler& scheduler_;
    IClock& clock_;
    DesktopNotices* desktop_;
    NoticeHub hub_;
    std::string setup_error_;
};

/*
 * Makes a notifier from the notification settings and puts it into hub_, once at construction and
 * again whenever the dialog reports a save. Each notifier gets its own DesktopChannel, but all of
 * these refer to the one desktop_, a child of this object. Clicks on desktop notices come out as
 * ShowAccount.
 */
#include "ui/WindowNotices.h"

#include "config/CGameConfig.h"
#include "logic/AccountNotices.h"
#include "notify/NotifierSetup.h"
#include "ui/CNotifyDlg.h"

#include <cstdio>

WindowNotices::WindowNotices(CGameConfig& config, TaskScheduler& scheduler, IClock& clock, QObject* parent)
    : QObject(parent), config_(config), scheduler_(scheduler), clock_(clock),
      desktop_(new DesktopNotices(nullptr, this))
{
    connect(desktop_, &DesktopNotices::Clicked, this, &WindowNotices::ShowAccount);
    // A refused main/notify leaves the defaults in force; the dialog says why.
    if (!config_.notify_error.empty())
        std::fprintf(stderr, "%s\n", config_.notify_error.c_str());
    Apply(config_.notify);
}

// The notifier goes first: its queues call the desktop channel.
WindowNotices::~WindowNotices()
{
    hub_.Replace(nullptr);
}

void WindowNotices::Apply(const NotifySettings& settings)
{
    // Cleared first, so an error from an earlier attempt does not outlast a successful one.
    setup_error_.clear();
    std::shared_ptr<CNotifier> notifier =
        MakeNotifier(settings, scheduler_, clock_, std::make_unique<DesktopChannel>(*desktop_), setup_error_);
    if (!notifier)
        std::fprintf(stderr, "%s\n", setup_error_.c_str());
    // When no notifier could be made this passes null, so the previous one is not kept in force
    // with outdated settings.
    hub_.Replace(std::move(notifier));
}

void WindowNotices::OpenDialog(QWidget* parent)
{
    DesktopNotices* desktop = desktop_;
    CNotifyDlg dialog(
        config_,
        [desktop, &clock = clock_](const NotifySettings& settings) {
            // The test goes through a channel of its own and the settings handed in, not through
            // hub_, so it does not depend on the notifier in force.
            DesktopChannel channel(*desktop);
            Notice notice;
            notice.kind = NoticeKind::Test;
            notice.text = NoticeText(NoticeKind::Test);
            notice.wall_ms = clock.NowMs();
            return SendTestNotice(settings, &channel, notice);
        },
        parent);
    connect(&dialog, &CNotifyDlg::Saved, this, &WindowNotices::Apply);
    dialog.exec();
}

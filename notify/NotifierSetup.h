#pragma once
// The notifier the user's settings describe: each channel that is on, with
// the events chosen for it, the quiet period and the hourly allowance. The
// window and the headless program build theirs here alike; only the desktop
// channel is the front's own.

#include "config/NotifySettings.h"
#include "notify/CNotifier.h"

#include <memory>
#include <set>
#include <string>

// The kinds named by events. 0, or -1 with error naming the unknown one.
int KindsNamed(const std::vector<std::string>& events, std::set<NoticeKind>& kinds, std::string& error);

std::unique_ptr<INoticeChannel> MakeWebhookChannel(const NotifySettings::Webhook& settings);
std::unique_ptr<INoticeChannel> MakeMailChannel(const NotifySettings::Mail& settings);

// desktop: the front's desktop channel, or null where it has none (the
// headless program); used only when the desktop channel is on. Null with
// error saying what is wrong when the settings cannot make a notifier.
std::unique_ptr<CNotifier> MakeNotifier(const NotifySettings& settings, TaskScheduler& scheduler, IClock& clock,
                                        std::unique_ptr<INoticeChannel> desktop, std::string& error);

// "发送测试通知": one test notice straight through each channel that is on
// (no queue, no retry), in the order desktop, webhook, mail. An empty error
// says that the channel took it.
struct ChannelTry {
    std::string channel; // "桌面", "Webhook", "邮件"
    std::string error;
};
std::vector<ChannelTry> SendTestNotice(const NotifySettings& settings, INoticeChannel* desktop, const Notice& notice);

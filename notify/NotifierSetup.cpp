/*
 * Turns the user's settings into channels, either for lasting use or for a single test.
 * MakeNotifier checks the settings, then gives a new notifier each channel that is on, with its
 * set of kinds and the shared limits; the first problem ends the work with a null result and a
 * text in error. SendTestNotice makes its webhook and mail channels with the same two functions
 * but calls Send directly, so it blocks its caller until the channels have answered one after
 * another.
 */
#include "notify/NotifierSetup.h"

#include "notify/MailChannel.h"
#include "notify/WebhookChannel.h"

namespace {

constexpr int64_t kMinuteMs = 60'000;

} // namespace

// Adds to kinds without clearing it. After -1 the set holds the kinds named before the unknown
// one, so the caller must drop it, as MakeNotifier does.
int KindsNamed(const std::vector<std::string>& events, std::set<NoticeKind>& kinds, std::string& error)
{
    for (const std::string& event : events) {
        const std::optional<NoticeKind> kind = KindNamed(event);
        if (!kind) {
            error = "main/notify: \"" + event + "\" is no event";
            return -1;
        }
        kinds.insert(*kind);
    }
    // A test asked for is always let through.
    kinds.insert(NoticeKind::Test);
    return 0;
}

std::unique_ptr<INoticeChannel> MakeWebhookChannel(const NotifySettings::Webhook& settings)
{
    WebhookChannel::Settings channel;
    channel.url = settings.url;
    channel.plain_text = settings.plain_text;
    return std::make_unique<WebhookChannel>(std::move(channel));
}

std::unique_ptr<INoticeChannel> MakeMailChannel(const NotifySettings::Mail& settings)
{
    MailChannel::Settings channel;
    channel.url = settings.server;
    if (settings.security == "tls" && channel.url.starts_with("smtp://"))
        channel.url = "smtps://" + channel.url.substr(7);
    channel.starttls = settings.security == "starttls";
    channel.user = settings.user;
    channel.password = settings.password;
    channel.from = settings.from;
    channel.to = settings.to;
    channel.ca_file = settings.ca_file;
    return std::make_unique<MailChannel>(std::move(channel));
}

std::unique_ptr<CNotifier> MakeNotifier(const NotifySettings& settings, TaskScheduler& scheduler, IClock& clock,
                                        std::unique_ptr<INoticeChannel> desktop, std::string& error)
{
    auto notifier = std::make_unique<CNotifier>(scheduler, clock, settings.quiet_minutes * kMinuteMs);
    ChannelQueue::Limits limits;
    limits.per_hour = settings.per_hour;
    const auto add = [&](const NotifyChannelSettings& channel, std::unique_ptr<INoticeChannel> made) {
        std::set<NoticeKind> kinds;
        // A channel that is off or absent counts as success, and its event names are not checked.
        if (!channel.on || !made)
            return 0;
        if (KindsNamed(channel.events, kinds, error) != 0)
            return -1;
        notifier->AddChannel(std::move(made), std::move(kinds), limits);
        return 0;
    };
    if (settings.webhook.on && settings.webhook.url.empty()) {
        error = "main/notify/webhook: on without a url";
        return nullptr;
    }
    if (settings.mail.on && (settings.mail.server.empty() || settings.mail.to.empty())) {
        error = "main/notify/mail: on without a server or an address to send to";
        return nullptr;
    }
    // The first failure stops the chain and keeps its error; returning null then destroys the
    // notifier along with the channels already added.
    if (add(settings.desktop, std::move(desktop)) != 0 ||
        add(settings.webhook, settings.webhook.on ? MakeWebhookChannel(settings.webhook) : nullptr) != 0 ||
        add(settings.mail, settings.mail.on ? MakeMailChannel(settings.mail) : nullptr) != 0)
        return nullptr;
    return notifier;
}

std::vector<ChannelTry> SendTestNotice(const NotifySettings& settings, INoticeChannel* desktop, const Notice& notice)
{
    std::vector<ChannelTry> tries;
    const auto send = [&](const char* name, INoticeChannel& channel) {
        ChannelTry tried{name, {}};
        // An empty error means success to whoever reads the list, so a failure without a text must
        // get one.
        if (channel.Send(notice, tried.error) != 0 && tried.error.empty())
            tried.error = "failed";
        tries.push_back(std::move(tried));
    };
    if (settings.desktop.on && desktop != nullptr)
        send("桌面", *desktop);
    // The channel is a temporary that lives until send returns, which suffices because Send has
    // finished by then.
    if (settings.webhook.on)
        send("Webhook", *MakeWebhookChannel(settings.webhook));
    if (settings.mail.on)
        send("邮件", *MakeMailChannel(settings.mail));
    return tries;
}

/*
 * Reads the notify element into NotifySettings, writes such settings back, and converts between
 * lists and separated text. ReadNotifySettings works on a default-built object and runs its
 * readers in turn, the first failure stopping the rest, so the caller's settings change only when
 * the whole element passes. Each channel goes through ReadChannel for its switch and events before
 * its own attributes are read. The mail password is read as stored, and the writer takes the
 * sealed text as a separate argument, because the settings then hold it in the clear.
 */
#include "config/NotifySettings.h"

#include <tinyxml.h>

#include <charconv>

namespace {

constexpr int kMaxMinutes = 7 * 24 * 60;
constexpr int kMaxPerHour = 3600;

// Returns a copy, so a fallback built in the call may go away afterwards. An attribute that is
// present but empty gives "", not the fallback.
std::string Text(const TiXmlElement& element, const char* name, const std::string& fallback = {})
{
    const char* value = element.Attribute(name);
    return value ? value : fallback;
}

// An attribute of whole numbers within [low, high]; absent keeps value.
int ReadNumber(const TiXmlElement& element, const char* name, int low, int high, int& value, std::string& error)
{
    const char* text = element.Attribute(name);
    if (!text)
        return 0;
    const std::string_view view(text);
    int read = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), read);
    // from_chars reports a number too large for int through ec and stops at the first odd
    // character, so "30m" is caught by the end check.
    if (view.empty() || ec != std::errc() || end != view.data() + view.size() || read < low || read > high) {
        error = std::string("main/notify: ") + name + "=\"" + text + "\" is not a number from " +
                std::to_string(low) + " to " + std::to_string(high);
        return -1;
    }
    value = read;
    return 0;
}

int ReadSwitch(const TiXmlElement& element, const std::string& where, bool& on, std::string& error)
{
    const std::string value = Text(element, "on", on ? "1" : "0");
    if (value != "0" && value != "1") {
        error = "main/notify/" + where + ": on=\"" + value + "\" is neither 0 nor 1";
        return -1;
    }
    on = value == "1";
    return 0;
}

int ReadChannel(const TiXmlElement* parent, const char* name, NotifyChannelSettings& channel, std::string& error)
{
    const TiXmlElement* element = parent->FirstChildElement(name);
    if (!element)
        return 0;
    if (ReadSwitch(*element, name, channel.on, error) != 0)
        return -1;
    // Presence is tested apart from content: no events attribute keeps the default list, while
    // events="" gives an empty one.
    if (element->Attribute("events"))
        channel.events = SplitList(Text(*element, "events"));
    return 0;
}

int ReadWebhook(const TiXmlElement& notify, NotifySettings::Webhook& webhook, std::string& error)
{
    if (ReadChannel(&notify, "webhook", webhook, error) != 0)
        return -1;
    // ReadChannel also returns 0 for a missing element, so it is looked up again and tested before
    // it is dereferenced.
    const TiXmlElement* element = notify.FirstChildElement("webhook");
    if (!element)
        return 0;
    webhook.url = Text(*element, "url");
    const std::string form = Text(*element, "form", "json");
    if (form != "json" && form != "text") {
        error = "main/notify/webhook: form=\"" + form + "\" is neither json nor text";
        return -1;
    }
    webhook.plain_text = form == "text";
    if (!webhook.url.empty() && !webhook.url.starts_with("http://") && !webhook.url.starts_with("https://")) {
        error = "main/notify/webhook: url=\"" + webhook.url + "\" is not an http:// or https:// address";
        return -1;
    }
    return 0;
}

int ReadMail(const TiXmlElement& notify, NotifySettings::Mail& mail, std::string& error)
{
    if (ReadChannel(&notify, "mail", mail, error) != 0)
        return -1;
    const TiXmlElement* element = notify.FirstChildElement("mail");
    if (!element)
        return 0;
    // From here on an absent attribute gives an empty value, not the one mail held before; only
    // security falls back to a text of its own.
    mail.server = Text(*element, "server");
    mail.security = Text(*element, "security", "starttls");
    mail.user = Text(*element, "user");
    mail.password = Text(*element, "password");
    mail.from = Text(*element, "from");
    mail.to = SplitList(Text(*element, "to"));
    mail.ca_file = Text(*element, "ca_file");
    if (mail.security != "starttls" && mail.security != "tls") {
        error = "main/notify/mail: security=\"" + mail.security + "\" is neither starttls nor tls";
        return -1;
    }
    if (!mail.server.empty() && !mail.server.starts_with("smtp://") && !mail.server.starts_with("smtps://")) {
        error = "main/notify/mail: server=\"" + mail.server + "\" is not an smtp:// or smtps:// address";
        return -1;
    }
    return 0;
}

} // namespace

NotifySettings::NotifySettings()
{
    // The member initialisers leave the event lists empty, so each channel gets its own copy of
    // the default list here; ReadChannel relies on that when no events are given.
    desktop.events = webhook.events = mail.events = DefaultNoticeEvents();
}

const std::vector<std::string>& DefaultNoticeEvents()
{
    static const std::vector<std::string> events{"login_expired",    "captcha_needed",    "password_unreadable",
                                                 "scan_failed",      "connection_lost",   "paused_for_welcomes",
                                                 "reconnect_failing", "config_unwritable", "history_unwritable",
                                                 "update_offered"};
    return events;
}

int ReadNotifySettings(const TiXmlElement* element, NotifySettings& out, std::string& error)
{
    NotifySettings read;
    if (element != nullptr &&
        (ReadNumber(*element, "quiet_minutes", 0, kMaxMinutes, read.quiet_minutes, error) != 0 ||
         ReadNumber(*element, "per_hour", 1, kMaxPerHour, read.per_hour, error) != 0 ||
         ReadNumber(*element, "reconnect_alarm_minutes", 1, kMaxMinutes, read.reconnect_alarm_minutes, error) != 0 ||
         ReadChannel(element, "desktop", read.desktop, error) != 0 || ReadWebhook(*element, read.webhook, error) != 0 ||
         ReadMail(*element, read.mail, error) != 0))
        return -1;
    out = std::move(read);
    return 0;
}

void WriteNotifySettings(const NotifySettings& settings, const std::string& sealedPassword, TiXmlElement& element)
{
    // Drops the old child elements, which would otherwise be joined by a second set. Attributes
    // are not children; those set below are overwritten by name.
    element.Clear();
    element.SetAttribute("quiet_minutes", settings.quiet_minutes);
    element.SetAttribute("per_hour", settings.per_hour);
    element.SetAttribute("reconnect_alarm_minutes", settings.reconnect_alarm_minutes);
    const auto channel = [&element](const char* name, const NotifyChannelSettings& one) {
        TiXmlElement child(name);
        child.SetAttribute("on", one.on ? "1" : "0");
        // Events are written out even when they equal the defaults, so a saved file keeps its list
        // if the default list changes.
        child.SetAttribute("events", JoinList(one.events, ",").c_str());
        // InsertEndChild stores a clone, so attributes added later must go to the returned
        // element, not to child.
        return element.InsertEndChild(child)->ToElement();
    };
    channel("desktop", settings.desktop);
    TiXmlElement* webhook = channel("webhook", settings.webhook);
    webhook->SetAttribute("url", settings.webhook.url.c_str());
    webhook->SetAttribute("form", settings.webhook.plain_text ? "text" : "json");
    TiXmlElement* mail = channel("mail", settings.mail);
    mail->SetAttribute("server", settings.mail.server.c_str());
    mail->SetAttribute("security", settings.mail.security.c_str());
    mail->SetAttribute("user", settings.mail.user.c_str());
    mail->SetAttribute("password", sealedPassword.c_str());
    mail->SetAttribute("from", settings.mail.from.c_str());
    mail->SetAttribute("to", JoinList(settings.mail.to, ", ").c_str());
    mail->SetAttribute("ca_file", settings.mail.ca_file.c_str());
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(",;", start);
        if (end == std::string::npos)
            end = text.size();
        const size_t first = text.find_first_not_of(" \t\r\n", start);
        // end is 0 for an empty text or a leading separator, where end - 1 would wrap round.
        size_t last = text.find_last_not_of(" \t\r\n", end == 0 ? 0 : end - 1);
        if (first != std::string::npos && first < end && last != std::string::npos && last >= first)
            items.push_back(text.substr(first, last - first + 1));
        start = end + 1;
    }
    return items;
}

std::string JoinList(const std::vector<std::string>& items, const char* separator)
{
    std::string joined;
    // An item that holds a comma or semicolon would come apart when SplitList reads it back.
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : separator) + item;
    return joined;
}

#pragma once
// The notification settings of main/notify in config.xml: which channels
// reach the user, the events each one gets, how often they may speak, and
// where the webhook and the mail go. Events are kept as their names
// ("login_expired"); the notifier that is built from them knows the kinds.
//
//   <notify quiet_minutes="30" per_hour="20" reconnect_alarm_minutes="30">
//     <desktop on="1" events="login_expired,captcha_needed"/>
//     <webhook on="0" events="…" url="https://…" form="json"/>
//     <mail on="0" events="…" server="smtp://host:587" security="starttls"
//           user="…" password="(sealed)" from="…" to="a@b.cn, c@d.cn" ca_file=""/>
//   </notify>

#include <string>
#include <vector>

class TiXmlElement;

struct NotifyChannelSettings {
    bool on = false;
    std::vector<std::string> events;

    bool operator==(const NotifyChannelSettings&) const = default;
};

struct NotifySettings {
    int quiet_minutes = 30;
    int per_hour = 20;
    // Reconnections that keep failing this long are told.
    int reconnect_alarm_minutes = 30;

    NotifyChannelSettings desktop{true, {}};
    struct Webhook : NotifyChannelSettings {
        std::string url;
        bool plain_text = false; // form="text": the message alone as the body

        bool operator==(const Webhook&) const = default;
    } webhook;
    struct Mail : NotifyChannelSettings {
        std::string server; // smtp://host:port or smtps://host:port
        // "starttls" or "tls" (smtps): the login never goes in the clear.
        std::string security = "starttls";
        std::string user;
        std::string password; // in the clear here; sealed in the file
        std::string from;
        std::vector<std::string> to;
        std::string ca_file;

        bool operator==(const Mail&) const = default;
    } mail;

    NotifySettings();
    bool operator==(const NotifySettings&) const = default;
};

// The events every channel gets unless the user chose otherwise: all but
// the daily summary and the test.
const std::vector<std::string>& DefaultNoticeEvents();

// Fills out from element (null: the defaults). 0, or -1 with error saying
// which attribute is wrong; then out is left as it was. The mail password
// is returned as it is stored (sealed); the configuration store opens it.
int ReadNotifySettings(const TiXmlElement* element, NotifySettings& out, std::string& error);
// The element for settings, the mail password given already sealed.
void WriteNotifySettings(const NotifySettings& settings, const std::string& sealedPassword, TiXmlElement& element);

// "a@b.cn, c@d.cn" <-> the addresses; empty pieces are dropped.
std::vector<std::string> SplitList(const std::string& text);
std::string JoinList(const std::vector<std::string>& items, const char* separator);

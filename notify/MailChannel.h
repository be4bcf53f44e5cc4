#pragma once
// A notice as an e-mail to one or more addresses, through the SMTP server
// the user set (TLS, or STARTTLS, with a login). The message is plain UTF-8
// text; the subject names the account and what happened.

#include "net/SmtpTransfer.h"
#include "notify/NoticeChannel.h"

#include <string>
#include <vector>

class MailChannel final : public INoticeChannel {
public:
    struct Settings {
        std::string url; // "smtp://host:587" or "smtps://host:465"
        bool starttls = true;
        std::string user;
        std::string password;
        std::string from;
        std::vector<std::string> to;
        std::string ca_file; // empty: the system's authorities
    };

    explicit MailChannel(Settings settings) : settings_(std::move(settings)) {}

    int Send(const Notice& notice, std::string& error) override;

    // The whole message: From, To, Subject (UTF-8, encoded as mail wants
    // it), Date, a plain text body in base64.
    static std::string Message(const Settings& settings, const Notice& notice);

private:
    Settings settings_;
};

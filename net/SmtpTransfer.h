#pragma once
// One e-mail handed to an SMTP server through libcurl: TLS from the start
// (smtps://) or after STARTTLS (smtp:// with starttls), a login when a user
// is given, and the server's certificate checked against the system's
// authorities or a file of the user's.

#include <string>
#include <vector>

struct MailRequest {
    std::string url; // "smtp://host[:port]" or "smtps://host[:port]"
    bool starttls = false;
    std::string user; // empty: no login
    std::string password;
    std::string from;
    std::vector<std::string> to;
    // The whole message, header lines and body, lines ending in CRLF.
    std::string message;
    std::string ca_file; // empty: the system's authorities
    long timeout_seconds = 30;
};

// 0 when the server took the message; otherwise non-zero with error saying
// what failed (libcurl's words and the server's last answer).
int SendMail(const MailRequest& request, std::string& error);

/*
 * Builds a complete mail text from a notice and hands it to SendMail with the server, login and
 * addresses from the settings. Send passes SendMail's result and error straight back and keeps
 * nothing between calls, so sending again builds the message anew. Message puts the same notice
 * line into the subject and the body, both in base64, which keeps Chinese text within ASCII.
 */
#include "notify/MailChannel.h"

#include <sodium.h>

#include <ctime>

namespace {

std::string Base64(const std::string& bytes)
{
    // The length includes the terminating zero that sodium writes: 3 bytes need 4 characters and
    // the zero, so 5, cut back to 4 below. Empty input gives 1 and ends as an empty string.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

// Base64 in lines of 76 characters, as mail wants its bodies.
std::string Base64Lines(const std::string& bytes)
{
    const std::string text = Base64(bytes);
    std::string lines;
    // A line of 76 characters carries 57 bytes; 58 bytes make 80 characters, so lines of 76 and 4.
    for (size_t at = 0; at < text.size(); at += 76)
        lines += text.substr(at, 76) + "\r\n";
    return lines;
}

// "Thu, 18 Dec 2025 13:45:00 +0000", in English whatever the locale.
std::string MailDate(int64_t wallMs)
{
    // Indexed by tm_wday and tm_mon, which count from Sunday and January as 0: the order matters.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return std::string(kDays[utc.tm_wday]) + ", " + UtcText(wallMs, "%d ") + kMonths[utc.tm_mon] +
           UtcText(wallMs, " %Y %H:%M:%S +0000");
}

} // namespace

std::string MailChannel::Message(const Settings& settings, const Notice& notice)
{
    std::string to;
    for (const std::string& address : settings.to)
        to += (to.empty() ? "" : ", ") + address;
    const std::string line = NoticeLine(notice);
    return "From: Kestrune <" + settings.from + ">\r\n"
           "To: " + to + "\r\n"
           "Subject: =?UTF-8?B?" + Base64("Kestrune：" + line) + "?=\r\n"
           "Date: " + MailDate(notice.wall_ms) + "\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n" +
           Base64Lines(line + "\r\n");
}

int MailChannel::Send(const Notice& notice, std::string& error)
{
    MailRequest request;
    request.url = settings_.url;
    request.starttls = settings_.starttls;
    request.user = settings_.user;
    request.password = settings_.password;
    request.from = settings_.from;
    request.to = settings_.to;
    request.ca_file = settings_.ca_file;
    request.message = Message(settings_, notice);
    return SendMail(request, error);
}

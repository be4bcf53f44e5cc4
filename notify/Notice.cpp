/*
 * Translates notice kinds to and from their names, and puts a notice's account and time into text.
 * KindName and KindNamed search one table in opposite directions, so a single entry serves both.
 * The functions keep no state.
 */
#include "notify/Notice.h"

#include <array>
#include <ctime>
#include <utility>

namespace {

// The 12 must grow with each new entry. Too small does not compile; too large leaves blank pairs,
// and KindNamed would then find a kind for an empty name.
constexpr std::array<std::pair<NoticeKind, std::string_view>, 12> kNames{{
    {NoticeKind::LoginExpired, "login_expired"},
    {NoticeKind::CaptchaNeeded, "captcha_needed"},
    {NoticeKind::PasswordUnreadable, "password_unreadable"},
    {NoticeKind::ScanFailed, "scan_failed"},
    {NoticeKind::ConnectionLost, "connection_lost"},
    {NoticeKind::PausedForWelcomes, "paused_for_welcomes"},
    {NoticeKind::ReconnectFailing, "reconnect_failing"},
    {NoticeKind::ConfigUnwritable, "config_unwritable"},
    {NoticeKind::HistoryUnwritable, "history_unwritable"},
    {NoticeKind::UpdateOffered, "update_offered"},
    {NoticeKind::DailySummary, "daily_summary"},
    {NoticeKind::Test, "test"},
}};

} // namespace

std::string_view KindName(NoticeKind kind)
{
    for (const auto& [named, name] : kNames)
        if (named == kind)
            return name;
    return "test";
}

std::optional<NoticeKind> KindNamed(std::string_view name)
{
    for (const auto& [kind, named] : kNames)
        if (named == name)
            return kind;
    return std::nullopt;
}

std::string NoticeLine(const Notice& notice)
{
    if (notice.uin == 0)
        return notice.text;
    std::string line = "QQ " + std::to_string(notice.uin);
    if (!notice.player.empty())
        line += "（" + notice.player + "）";
    return line + "：" + notice.text;
}

std::string UtcText(int64_t wallMs, const char* format)
{
    const std::time_t seconds = static_cast<std::time_t>(wallMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The formatted text and its terminating zero must fit in these 64 bytes, or strftime leaves
    // nothing usable.
    char text[64] = {};
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

#pragma once
// One thing the user must hear of: what happened, to which account, and
// the text that says what to do. The text is the producer's and never
// carries a password, key or login key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class NoticeKind {
    // The account needs the user.
    LoginExpired,
    CaptchaNeeded,
    PasswordUnreadable,
    // The account stopped by itself.
    ScanFailed,
    ConnectionLost,
    PausedForWelcomes,
    ReconnectFailing,
    // The program.
    ConfigUnwritable,
    HistoryUnwritable,
    UpdateOffered,
    DailySummary,
    // "发送测试通知".
    Test,
};

struct Notice {
    NoticeKind kind = NoticeKind::Test;
    uint32_t uin = 0;   // 0: the program, no account
    std::string player; // the account's player name, when known
    std::string text;   // UTF-8
    int64_t wall_ms = 0;
};

// The kind's name in settings and in a webhook's JSON ("login_expired").
std::string_view KindName(NoticeKind kind);
std::optional<NoticeKind> KindNamed(std::string_view name);

// "QQ 20260001（水果妹）：text", or the text alone for the program.
std::string NoticeLine(const Notice& notice);

// The wall time in UTC, in a strftime format of numbers only (names of days
// and months follow the process's locale, which the window sets).
std::string UtcText(int64_t wallMs, const char* format);

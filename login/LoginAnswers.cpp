/*
 * Builds the request paths for the check, captcha and login, and reads the two text answers, which
 * look like calls with quoted arguments. The check answer is cut at its brackets, split at commas
 * and unquoted, with its last piece decoded to raw bytes. The login answer is matched against
 * tables of known beginnings and markers that supply the user's message. No state is kept between
 * calls.
 */
#include "login/LoginAnswers.h"

#include <charconv>
#include <vector>

#include "login/HexDigits.h"

namespace {

// Empty parts are kept, so "a,,b" gives three and an empty text gives one. The parts are views
// into text, which must outlive them. The separator must not be empty, or start would never
// advance.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// What lies between the first and the last single quote; a piece without
// two quotes stays as it is.
std::string_view Unquote(std::string_view piece)
{
    const size_t first = piece.find('\'');
    const size_t last = piece.rfind('\'');
    if (first == std::string_view::npos || last == first)
        return piece;
    return piece.substr(first + 1, last - first - 1);
}

// Only a piece that reads as the number 0 means "no captcha"; anything
// unreadable asks for one, which the user can always answer.
bool IsZero(std::string_view text)
{
    // The whole text must be consumed: "0" and "00" pass, while "0x", "0 " and an empty text do
    // not.
    int value = 1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value == 0;
}

// For kFailures, prefix must open the answer; for kRefusedSuccesses, it may stand anywhere in it.
struct AnswerRow {
    std::string_view prefix;
    std::string_view message;
    LoginFault fault = LoginFault::None;
};

// Each prefix includes the closing quote, so the row for '3' cannot match a longer code such as
// '30'.
constexpr AnswerRow kFailures[] = {
    {"ptuiCB('10'", "您输入的号码有误!", LoginFault::Number},
    {"ptuiCB('3'", "您输入的帐号或密码不正确!", LoginFault::Password},
    {"ptuiCB('4'", "您输入的验证码有误!", LoginFault::VerifyCode},
    {"ptuiCB('7'", "网络连接异常！如果您登录了多个Q号，可能会被tx做此限制，可等待半个小时左右，再尝试登录！"},
};

constexpr AnswerRow kRefusedSuccesses[] = {
    {"mibao_vry", "辅助器暂不支持“密保卡”登录！请取消该号码的密保卡或者手机绑定后再试！"},
    {"abnormal_index", "号码异常，请登录网页修改密码后再试。"},
};

constexpr std::string_view kSuccessPrefix = "ptuiCB('0'";
constexpr std::string_view kOtherFailure = "登录失败请重新登录!";

} // namespace

std::string ParseUinBytes(std::string_view piece)
{
    std::string bytes;
    // "\x00\x1f" splits into an empty part, "00" and "1f". The empty one is skipped, and "1f"
    // becomes 1 << 4 | 15, the byte 0x1F.
    for (std::string_view part : Split(piece, "\\x")) {
        if (part.size() == 2 && IsHexDigit(part[0]) && IsHexDigit(part[1]))
            bytes += static_cast<char>(HexValue(part[0]) << 4 | HexValue(part[1]));
    }
    return bytes;
}

int ParseCheckAnswer(std::string_view body, CheckAnswer& answer)
{
    if (body.find("ptui_checkVC") == std::string_view::npos)
        return kCheckUnreadable;
    const size_t open = body.find('(');
    const size_t close = body.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return kCheckUnreadable;
    // A comma inside a quoted value would also split here, and the count below would then make the
    // answer unreadable.
    const std::vector<std::string_view> pieces = Split(body.substr(open + 1, close - open - 1), ",");
    if (pieces.size() != 3)
        return kCheckUnreadable;
    const std::string_view second = Unquote(pieces[1]);
    // The answer is first written here, after the last check that can fail, so an unreadable body
    // leaves it untouched.
    answer.uin_bytes = ParseUinBytes(Unquote(pieces[2]));
    if (IsZero(Unquote(pieces[0]))) {
        answer.verify_code = second;
        return kCheckNoCaptcha;
    }
    answer.vc_type = second;
    return kCheckCaptcha;
}

LoginVerdict ReadLoginAnswer(std::string_view body)
{
    for (const AnswerRow& row : kFailures) {
        if (body.starts_with(row.prefix))
            return {false, std::string(row.message), row.fault};
    }
    // Anything that is neither a listed failure nor code '0', an empty body included, gets the
    // general failure text.
    if (!body.starts_with(kSuccessPrefix))
        return {false, std::string(kOtherFailure)};
    // Code '0' alone is not enough: an answer naming one of these pages is still reported as a
    // failure.
    for (const AnswerRow& row : kRefusedSuccesses) {
        if (body.find(row.prefix) != std::string_view::npos)
            return {false, std::string(row.message), row.fault};
    }
    return {true, {}};
}

std::string CheckObject(uint32_t uin, int random)
{
    // The number supplies the digits after "0.", so 123 is sent as r=0.123.
    return "/check?uin=" + std::to_string(uin) + "&appid=15000101&ptlang=2052&r=0." +
           std::to_string(random);
}

std::string CaptchaObject(int random, const std::string& vcType, const std::string& uinText)
{
    return "/getimage?aid=15000101&r=0." + std::to_string(random) + "&vc_type=" + vcType +
           "&uin=" + uinText;
}

std::string LoginObject(const std::string& uinText, const std::string& hash,
                        const std::string& verifyCode, const std::string& imgcacheHost)
{
    // The hash must have been made with this same verify code. The u1 address is already
    // percent-encoded around the host.
    return "/login?u=" + uinText + "&p=" + hash + "&verifycode=" + verifyCode +
           "&mibao_css=m_qzone&aid=15000101&u1=http%3A%2F%2F" + imgcacheHost +
           "%2Fqzone%2Fv5%2Floginsucc.html%3Fpara%3Dizone"
           "&ptredirect=1&h=1&from_ui=1&dumy=&fp=loginerroralert&g=1&t=1&dummy=";
}

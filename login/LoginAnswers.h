#pragma once
// What the QQ login servers are asked and how their answers read, kept
// apart from the requests so that they can be tested and fuzzed alone.

#include <cstdint>
#include <string>
#include <string_view>

struct CheckAnswer {
    std::string verify_code; // set when no captcha is needed
    std::string vc_type;     // set when one is
    std::string uin_bytes;   // the number as the server writes it, 8 bytes when valid
};

// Results of ParseCheckAnswer.
constexpr int kCheckNoCaptcha = 0; // verify_code and uin_bytes set
constexpr int kCheckCaptcha = 1;   // vc_type and uin_bytes set
constexpr int kCheckUnreadable = -1; // nothing set

// Reads a "ptui_checkVC('0','!ABC','\x00…')" answer.
int ParseCheckAnswer(std::string_view body, CheckAnswer& answer);

// "\x00\x1f…": every part between "\x" marks made of exactly two
// hexadecimal digits gives one byte; other parts are skipped.
std::string ParseUinBytes(std::string_view piece);

// Which input a refused login blames, so that the window can put the
// cursor where the user must type again.
enum class LoginFault { None, Number, Password, VerifyCode };

struct LoginVerdict {
    bool success = false;
    std::string message; // the text shown for a failure
    LoginFault fault = LoginFault::None;
};

// Reads the start of the login answer.
LoginVerdict ReadLoginAnswer(std::string_view body);

std::string CheckObject(uint32_t uin, int random);
std::string CaptchaObject(int random, const std::string& vcType, const std::string& uinText);
// uinText and verifyCode go in as typed; imgcacheHost is the host of the
// login-success page that the request names.
std::string LoginObject(const std::string& uinText, const std::string& hash,
                        const std::string& verifyCode, const std::string& imgcacheHost);

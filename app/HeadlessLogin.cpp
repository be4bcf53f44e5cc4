#include "app/HeadlessLogin.h"

#include "app/Terminal.h"
#include "login/CWebLogin.h"

#include <fstream>

namespace {

// The captcha's text as typed for its picture; empty when nobody answers.
std::string AskCaptcha(const std::string& image)
{
    std::ofstream("captcha.bmp", std::ios::binary | std::ios::trunc) << image;
    return terminal::ReadLine("验证码 (captcha.bmp): ", false).value_or("");
}

} // namespace

HeadlessLoginResult LogInHeadless(const Endpoints& endpoints, CGameConfig& config, uint32_t uin,
                                  const std::string& passwordText)
{
    HeadlessLoginResult outcome;
    CWebLogin login(endpoints, config);
    LoginForm form{std::to_string(uin), passwordText, {}, false, true};
    if (login.CheckAccount(uin) == 0) {
        form.verify_code = login.VerifyCode();
    } else {
        std::string image;
        if (login.VcType().empty() || login.FetchCaptcha(form.uin_text, login.VcType(), image) != 0) {
            outcome.error = "网络请求失败，请重试！";
            return outcome;
        }
        form.verify_code = AskCaptcha(image);
        if (form.verify_code.empty()) {
            outcome.error = "this account needs a captcha, and nobody typed it";
            return outcome;
        }
    }
    const LoginReport report = login.Login(form);
    if (report.result != 0) {
        outcome.error = report.caption.empty() ? report.message : report.caption + ": " + report.message;
        return outcome;
    }
    outcome.result = 0;
    outcome.skey = login.Skey();
    return outcome;
}

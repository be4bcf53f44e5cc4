#pragma once
// The QQ web login without a terminal: for the service's start (a saved
// password) and for the control API (a password typed in the browser,
// and the captcha's answer when the login servers asked for one). A login
// waiting for its captcha keeps its CWebLogin, whose check issued it.

#include "login/CWebLogin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CGameConfig;
struct Endpoints;

struct LoginStep {
    enum class Result { LoggedIn, CaptchaNeeded, Failed };
    Result result = Result::Failed;
    std::string skey;    // LoggedIn
    std::string image;   // CaptchaNeeded: the picture's bytes
    std::string message; // Failed: the login's own caption and message
};

class RemoteLogins {
public:
    RemoteLogins(const Endpoints& endpoints, CGameConfig& config);
    ~RemoteLogins();

    // Checks the account and logs it in when no captcha is needed.
    // passwordText is a typed password or a saved digest; with save, a
    // success keeps it in config.xml as "保存登录" does.
    LoginStep Begin(uint32_t uin, const std::string& passwordText, bool save);
    // The answer to the captcha of the login Begin left waiting.
    LoginStep Answer(uint32_t uin, const std::string& passwordText, const std::string& captcha, bool save);
    // Another picture for the waiting login.
    LoginStep NewCaptcha(uint32_t uin);

    // The text of a login that needs a captcha where nobody can type one.
    static constexpr const char* kCaptchaNeededText = "需要输入验证码，请在控制台登录";

private:
    LoginStep Send(CWebLogin& login, uint32_t uin, const std::string& passwordText, const std::string& code,
                   bool save);
    LoginStep Picture(uint32_t uin);

    const Endpoints& endpoints_;
    CGameConfig& config_;
    std::map<uint32_t, std::unique_ptr<CWebLogin>> waiting_;
};

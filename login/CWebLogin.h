#pragma once
// The QQ web login as the login dialog drives it: the check that tells
// whether a captcha is needed, the captcha image, the login request and
// what a success leaves in the configuration store. The dialog owns one
// CWebLogin for its lifetime and shows the texts it reports.

#include <cstdint>
#include <random>
#include <string>

#include "config/Endpoints.h"
#include "login/LoginAnswers.h"
#include "net/CHttpClient.h"

class CGameConfig;

// What the dialog holds when "登录" is pressed.
struct LoginForm {
    std::string uin_text;      // the number box as typed
    std::string password_text; // a typed password, or a stored digest
    std::string verify_code;   // typed, or filled in by the check
    bool save_login = false;   // "保存登录"
    bool start_scan = false;   // "登录后直接开始扫描"
};

// Results of CWebLogin::Login.
constexpr int kLoginMissingInput = -1;  // nothing was sent
constexpr int kLoginRequestFailed = -2; // no answer; no new check
constexpr int kLoginRefused = -3;       // the answer was a failure; a new check was made

struct LoginReport {
    int result = 0;
    std::string caption; // the message box's title, empty on success
    std::string message;
    // After a refused login: whether the new check asks for a captcha (the
    // dialog then shows one) or filled in a verify code (VerifyCode).
    bool captcha_needed = false;
    // The input a refused login blames (None for other failures).
    LoginFault fault = LoginFault::None;
};

class CWebLogin {
public:
    CWebLogin(const Endpoints& endpoints, CGameConfig& config);

    // 0: no captcha needed, VerifyCode and UinBytes are fresh. -1: a captcha
    // is needed (VcType and UinBytes are fresh), or the check failed or
    // could not be read (nothing changes). Numbers of 10000 or less are
    // never asked about and always need a captcha.
    int CheckAccount(uint32_t uin);

    // The captcha image's bytes for the number as typed. Safe on a worker
    // thread: it reads nothing that the dialog's thread changes.
    int FetchCaptcha(const std::string& uinText, const std::string& vcType, std::string& image) const;

    // Logs in with the latest check's values. On success the store's
    // last_uin, last_passwd and saved account are set and saved, and Uin,
    // Skey and StartScan hold the outcome.
    LoginReport Login(const LoginForm& form);

    // Login in two halves, so that a window can send the request on a worker
    // thread and keep the configuration store to its own thread: SendLogin
    // touches nothing but this object's request state; FinishLogin applies
    // the answer to the store (last_uin, and on success the saved login)
    // and makes no request. A refusal is left for the caller to check again.
    struct SentLogin {
        LoginReport report;
        std::string digest;
        std::string skey;
    };
    SentLogin SendLogin(const LoginForm& form);
    LoginReport FinishLogin(const LoginForm& form, const SentLogin& sent);

    const std::string& VerifyCode() const { return verify_code_; }
    const std::string& VcType() const { return vc_type_; }
    const std::string& UinBytes() const { return uin_bytes_; }
    uint32_t Uin() const { return uin_; }
    const std::string& Skey() const { return skey_; }
    int StartScan() const { return start_scan_; }

    // A password box of exactly 32 characters already holds a digest.
    static std::string PasswordDigest(const std::string& passwordText);
    // The number box read as a decimal number, cut to 32 bits.
    static uint32_t ParseUin(const std::string& uinText);

private:
    void Remember(const LoginForm& form, const std::string& digest);

    Endpoint check_;
    Endpoint captcha_;
    Endpoint login_;
    std::string imgcache_host_;
    CGameConfig& config_;
    CHttpClient login_client_;
    std::minstd_rand random_;

    std::string verify_code_;
    std::string vc_type_;
    std::string uin_bytes_;
    uint32_t uin_ = 0;
    std::string skey_;
    int start_scan_ = 0;
};

#pragma once
// What the world's web services remember between requests, per QQ number:
// the verify code or captcha handed out by the last check, the login key of
// a successful login, the application keys of the Qzone frame, keep-alives
// and protocol violations. Shared by the login and Qzone servers, whose
// handlers run on many threads.

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

struct AppKeys {
    std::string openid;
    std::string openkey;
    std::string pfkey;
};

class WebSessions {
public:
    WebSessions();

    // The check of an account that needs no captcha: a fresh verify code,
    // remembered as the one the next login must carry.
    std::string IssueVerifyCode(uint32_t uin);
    // The check of an account that needs a captcha: a fresh captcha type;
    // no login is accepted until a captcha image has been fetched.
    std::string IssueCaptchaType(uint32_t uin);
    // The captcha type of the last check ("" when none was issued).
    std::string CaptchaType(uint32_t uin) const;
    // A captcha image is drawn: its text becomes the expected verify code.
    std::string IssueCaptchaText(uint32_t uin);
    // The text of the last captcha drawn for the number ("" when none).
    std::string CaptchaText(uint32_t uin) const;
    // The verify code a login must carry; each one serves one login attempt.
    std::string TakeVerifyCode(uint32_t uin);

    // A successful login: a new login key replaces any earlier one.
    std::string LogIn(uint32_t uin);
    // A login made before the world started: its key is taken as LogIn's.
    void AcceptLogin(uint32_t uin, const std::string& skey);
    // The login ages out (a test's switch): its key, and the application
    // keys issued for it, are no longer taken.
    void ExpireLogin(uint32_t uin);
    bool HasLoginKey(uint32_t uin, std::string_view skey) const;
    std::string LoginKey(uint32_t uin) const;

    AppKeys IssueAppKeys(uint32_t uin);
    // The number whose latest application keys these are; 0 when none.
    uint32_t FindAppKeys(const AppKeys& keys) const;

    void CountKeepAlive(uint32_t uin);
    int KeepAlives(uint32_t uin) const;

    // A request that breaks the protocol; 0 stands for requests that name
    // no account.
    void CountViolation(uint32_t uin, const std::string& what);
    int Violations(uint32_t uin) const;
    std::string LastViolation(uint32_t uin) const;

    // Random text of `length` characters drawn from `alphabet`.
    std::string NewToken(size_t length, std::string_view alphabet);
    uint32_t NewSeed();

private:
    struct Entry {
        std::string verifyCode;
        std::string captchaType;
        std::string captchaText;
        std::string skey;
        AppKeys keys;
        int keepAlives = 0;
        int violations = 0;
        std::string lastViolation;
    };

    std::string TokenLocked(size_t length, std::string_view alphabet);
    void DropAppKeysLocked(Entry& e);
    // One field of the number's entry; empty or 0 for an unknown number.
    template <typename T>
    T Field(uint32_t uin, T Entry::*member) const;

    mutable std::mutex mutex_;
    std::map<uint32_t, Entry> entries_;
    // Every page request names its keys; a large world must not walk all
    // accounts for each. Holds only live (non-empty) openkeys.
    std::unordered_map<std::string, uint32_t> uinOfOpenkey_;
    std::mt19937 random_;
};

/*
 * Signs an account in with two exchanges. CheckAccount keeps the account's bytes together with a
 * verify code or a captcha type; SendLogin hashes the password with those bytes, so a readable
 * check has to come first. SendLogin hands its outcome on by value, FinishLogin writes it to the
 * configuration, and Login runs both and repeats the check after a refusal.
 */
#include "login/CWebLogin.h"

#include "config/CGameConfig.h"
#include "login/LoginAnswers.h"
#include "login/LoginHash.h"

namespace {

constexpr char kNotice[] = "温馨提示";
constexpr char kLoginFailed[] = "登录失败";
constexpr uint32_t kLowestAccount = 10000;

int RandomIn(std::minstd_rand& random)
{
    return std::uniform_int_distribution<int>(0, 32767)(random);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts as one character.
size_t CharacterCount(const std::string& utf8)
{
    size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

CWebLogin::CWebLogin(const Endpoints& endpoints, CGameConfig& config)
    : check_(endpoints.check),
      captcha_(endpoints.captcha),
      login_(endpoints.login),
      imgcache_host_(endpoints.qzone_imgcache.HostPort()),
      config_(config),
      random_(std::random_device{}())
{
    login_client_.Open(login_.BaseUrl());
}

// Md5UpperHex also gives 32 characters, so a digest kept by Remember passes through here unchanged
// instead of being hashed twice.
std::string CWebLogin::PasswordDigest(const std::string& passwordText)
{
    return CharacterCount(passwordText) == 32 ? passwordText : Md5UpperHex(passwordText);
}

uint32_t CWebLogin::ParseUin(const std::string& uinText)
{
    // Blank text gives npos, which ends the loop at once and leaves 0. " 123ab" gives 123, and
    // 4294967297 wraps to 1.
    size_t at = uinText.find_first_not_of(" \t");
    uint32_t uin = 0;
    for (; at < uinText.size() && uinText[at] >= '0' && uinText[at] <= '9'; ++at)
        uin = uin * 10 + static_cast<uint32_t>(uinText[at] - '0');
    return uin;
}

int CWebLogin::CheckAccount(uint32_t uin)
{
    if (uin <= kLowestAccount)
        return -1;
    CHttpClient client;
    client.Open(check_.BaseUrl());
    if (client.Get(CheckObject(uin, RandomIn(random_))) != 0)
        return -1;
    CheckAnswer answer;
    const int result = ParseCheckAnswer(client.Body().View(), answer);
    if (result == kCheckUnreadable)
        return -1;
    // Stored for both outcomes, because the login hash needs these bytes whether or not a captcha
    // follows.
    uin_bytes_ = answer.uin_bytes;
    if (result == kCheckCaptcha) {
        vc_type_ = answer.vc_type;
        return -1;
    }
    verify_code_ = answer.verify_code;
    return 0;
}

int CWebLogin::FetchCaptcha(const std::string& uinText, const std::string& vcType,
                            std::string& image) const
{
    // A local generator, since drawing from random_ would change state that CheckAccount also
    // uses.
    std::minstd_rand random(std::random_device{}());
    CHttpClient client;
    client.Open(captcha_.BaseUrl());
    client.SetLimits(http_limits::kImage);
    if (client.Get(CaptchaObject(RandomIn(random), vcType, uinText)) != 0)
        return -1;
    image.assign(client.Body().View());
    return 0;
}

LoginReport CWebLogin::Login(const LoginForm& form)
{
    LoginReport report = FinishLogin(form, SendLogin(form));
    // FinishLogin has already set last_uin from the form, so the new check asks about the number
    // just refused.
    if (report.result == kLoginRefused)
        report.captcha_needed = CheckAccount(config_.last_uin) != 0;
    return report;
}

CWebLogin::SentLogin CWebLogin::SendLogin(const LoginForm& form)
{
    if (form.uin_text.empty())
        return {{kLoginMissingInput, kNotice, "请输入qq号码!", false}, {}, {}};
    if (form.password_text.empty())
        return {{kLoginMissingInput, kNotice, "请输入qq密码!", false}, {}, {}};
    SentLogin sent;
    sent.digest = PasswordDigest(form.password_text);
    const std::string hash = LoginPasswordHash(uin_bytes_, sent.digest, form.verify_code);
    if (login_client_.Get(LoginObject(form.uin_text, hash, form.verify_code, imgcache_host_)) != 0) {
        sent.report = {kLoginRequestFailed, kNotice, "网络请求失败，请重试！", false};
        return sent;
    }
    // Carried along before the verdict is known; FinishLogin stores it only after a success.
    sent.skey = CHttpClient::GetCookie(login_.BaseUrl() + "/", "skey");
    const LoginVerdict verdict = ReadLoginAnswer(login_client_.Body().View());
    if (!verdict.success)
        sent.report = {kLoginRefused, kLoginFailed, verdict.message, false, verdict.fault};
    return sent;
}

LoginReport CWebLogin::FinishLogin(const LoginForm& form, const SentLogin& sent)
{
    if (sent.report.result == kLoginMissingInput)
        return sent.report;
    // Set for failed and refused logins too, but only Remember saves the store.
    config_.last_uin = ParseUin(form.uin_text);
    if (sent.report.result != 0)
        return sent.report;
    Remember(form, sent.digest);
    skey_ = sent.skey;
    return {};
}

void CWebLogin::Remember(const LoginForm& form, const std::string& digest)
{
    // Logging in without saving writes an empty text, which replaces a digest kept earlier for
    // this account.
    const std::string kept = form.save_login ? digest : std::string();
    config_.last_passwd = kept;
    config_.saved_accounts[config_.last_uin] = kept;
    uin_ = config_.last_uin;
    start_scan_ = form.start_scan ? 1 : 0;
    config_.Save();
}

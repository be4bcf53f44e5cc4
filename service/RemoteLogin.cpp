/*
 * Carries a web login through one or two calls. The first call checks the account, then either
 * sends the password at once or parks the login object in a map by uin and returns a picture; the
 * second takes that object out and sends the password with the typed answer. A LoginStep starts
 * out as Failed, so a step counts as good only once its result has been set.
 */
#include "service/RemoteLogin.h"

#include "config/CGameConfig.h"

namespace {

constexpr const char* kRequestFailed = "网络请求失败，请重试！";

LoginStep Failure(const std::string& message)
{
    LoginStep step;
    step.message = message;
    return step;
}

} // namespace

RemoteLogins::RemoteLogins(const Endpoints& endpoints, CGameConfig& config) : endpoints_(endpoints), config_(config)
{
}

RemoteLogins::~RemoteLogins() = default;

LoginStep RemoteLogins::Begin(uint32_t uin, const std::string& passwordText, bool save)
{
    // A new login for a uin replaces the one still waiting, whose picture can then no longer be
    // answered.
    waiting_.erase(uin);
    auto login = std::make_unique<CWebLogin>(endpoints_, config_);
    if (login->CheckAccount(uin) == 0)
        return Send(*login, uin, passwordText, login->VerifyCode(), save);
    // A failed check that names a captcha type means a picture is needed; without a type the
    // request itself failed.
    if (login->VcType().empty())
        return Failure(kRequestFailed);
    waiting_[uin] = std::move(login);
    return Picture(uin);
}

LoginStep RemoteLogins::Answer(uint32_t uin, const std::string& passwordText, const std::string& captcha, bool save)
{
    const auto waiting = waiting_.find(uin);
    if (waiting == waiting_.end())
        return Begin(uin, passwordText, save);
    // Taken out before sending, so each captcha is used once. After a refusal the next Answer
    // finds nothing waiting and goes through Begin, which ignores the old answer.
    const std::unique_ptr<CWebLogin> login = std::move(waiting->second);
    waiting_.erase(waiting);
    return Send(*login, uin, passwordText, captcha, save);
}

LoginStep RemoteLogins::NewCaptcha(uint32_t uin)
{
    if (waiting_.count(uin) == 0)
        return Failure("没有等待验证码的登录");
    return Picture(uin);
}

LoginStep RemoteLogins::Picture(uint32_t uin)
{
    CWebLogin& login = *waiting_.at(uin);
    LoginStep step;
    if (login.FetchCaptcha(std::to_string(uin), login.VcType(), step.image) != 0) {
        // Without a picture there is nothing to answer, so the login is dropped and must begin
        // again.
        waiting_.erase(uin);
        return Failure(kRequestFailed);
    }
    step.result = LoginStep::Result::CaptchaNeeded;
    return step;
}

LoginStep RemoteLogins::Send(CWebLogin& login, uint32_t uin, const std::string& passwordText,
                             const std::string& code, bool save)
{
    const LoginForm form{std::to_string(uin), passwordText, code, save, true};
    const CWebLogin::SentLogin sent = login.SendLogin(form);
    const LoginReport& report = sent.report;
    // After a refusal the next try starts with a check of its own.
    if (report.result != 0)
        return Failure(report.caption.empty() ? report.message : report.caption + "：" + report.message);
    // Unasked, the store's half would record the password as not saved.
    if (save)
        login.FinishLogin(form, sent);
    LoginStep step;
    step.result = LoginStep::Result::LoggedIn;
    step.skey = sent.skey;
    return step;
}

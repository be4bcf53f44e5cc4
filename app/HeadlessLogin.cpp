#include "app/HeadlessLogin.h"

#include "app/Terminal.h"
#include "config/AtomicFile.h"
#include "config/CGameConfig.h"
#include "config/UserFolders.h"
#include "logic/AccountNotices.h"
#include "logic/CAccountRunner.h"
#include "login/CWebLogin.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {


// The captcha's text as typed for its picture; empty when nobody answers.
// The picture replaces whatever is in its place, a planted link included,
// and never reaches another file through it.
std::string AskCaptcha(const std::string& image, std::string& error)
{
    const std::string captchaFile = FileIn(UserFolders::Current().DataFolder(), "captcha.bmp");
    if (AtomicFile(captchaFile).Commit(image, 0600) != 0) {
        error = captchaFile + ": cannot be written: " + std::strerror(errno);
        return {};
    }
    const std::string typed = terminal::ReadLine("验证码 (" + captchaFile + "): ", false).value_or("");
    if (typed.empty())
        error = "this account needs a captcha, and nobody typed it";
    return typed;
}

// Only a login that got no answer says something of the login servers; a
// refused password or an unanswered captcha is the account's own.
GovernedOutcome OutcomeOf(const HeadlessLoginResult& login)
{
    if (login.result == 0)
        return GovernedOutcome::Ok();
    return login.result == kLoginRequestFailed ? GovernedOutcome::Failed(login.result) : GovernedOutcome::OwnFault();
}

} // namespace

HeadlessLoginResult LogInHeadless(const Endpoints& endpoints, CGameConfig& config, uint32_t uin,
                                  const std::string& passwordText, bool save, INoticeSink* notices)
{
    HeadlessLoginResult outcome;
    CWebLogin login(endpoints, config);
    LoginForm form{std::to_string(uin), passwordText, {}, save, true};
    if (login.CheckAccount(uin) == 0) {
        form.verify_code = login.VerifyCode();
    } else {
        TellNotice(notices, NoticeKind::CaptchaNeeded, uin);
        std::string image;
        if (login.VcType().empty() || login.FetchCaptcha(form.uin_text, login.VcType(), image) != 0) {
            outcome.result = kLoginRequestFailed;
            outcome.error = "网络请求失败，请重试！";
            return outcome;
        }
        form.verify_code = AskCaptcha(image, outcome.error);
        if (form.verify_code.empty())
            return outcome;
    }
    // The half of the login that records it in the store runs only when
    // asked: unasked, it would record the password as not saved.
    const CWebLogin::SentLogin sent = login.SendLogin(form);
    if (const LoginReport& report = sent.report; report.result != 0) {
        outcome.result = report.result;
        outcome.error = report.caption.empty() ? report.message : report.caption + ": " + report.message;
        return outcome;
    }
    if (save)
        login.FinishLogin(form, sent); // a failed save is the account's to show (TakeSaveFailure)
    outcome.result = 0;
    outcome.skey = sent.skey;
    return outcome;
}

std::optional<std::string> LogInFromTerminal(const AccountContext& context, CGameConfig& config, uint32_t uin,
                                             bool savePassword, bool& inputEnded)
{
    std::optional<std::string> password;
    const auto saved = config.saved_accounts.find(uin);
    if (saved != config.saved_accounts.end() && !saved->second.empty()) {
        password = saved->second;
    } else {
        if (const std::string reason = config.UnreadablePassword(uin); !reason.empty()) {
            std::cerr << "QQ " << uin << ": " << CGameConfig::kUnreadablePasswordText << " (" << reason << ")\n";
            TellNotice(context.notices, NoticeKind::PasswordUnreadable, uin);
        }
        password = terminal::ReadLine("QQ " + std::to_string(uin) + " 密码: ", true);
    }
    inputEnded = !password.has_value();
    if (inputEnded)
        return std::nullopt;
    CConnectionGovernor* governor = context.governor;
    const std::atomic<bool> never{false};
    if (governor != nullptr)
        governor->WaitTurn(GovernedKind::WebLogin, uin, never);
    const HeadlessLoginResult login =
        LogInHeadless(context.endpoints, config, uin, *password, savePassword, context.notices);
    if (governor != nullptr)
        governor->Done(GovernedKind::WebLogin, uin, OutcomeOf(login));
    if (login.result != 0) {
        std::cerr << "vendra: " << uin << ": " << login.error << "\n";
        return std::nullopt;
    }
    return login.skey;
}

/*
 * Plays the three steps of a web login over HTTP: a check that says whether a captcha is needed,
 * the captcha picture, and the login itself. The steps are tied together only through WebSessions,
 * by account number: the login takes the code that a check or picture issued before it. Each
 * handler tests its query first, and a malformed one is counted and refused with status 400. A
 * well-formed login that fails gets an ordinary script answer whose code tells why.
 */
#include "world/web/LoginServer.h"

#include "world/web/CaptchaImage.h"
#include "world/web/RequestRules.h"
#include "world/web/WebAccounts.h"
#include "world/web/WebHash.h"
#include "world/web/WebSessions.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr const char* kAppId = "15000101";
constexpr const char* kScript = "application/x-javascript; charset=utf-8";
constexpr std::string_view kSuccessPage = "/qzone/v5/loginsucc.html?para=izone";

// Writes each byte as a JavaScript escape, printable or not, so that raw bytes survive inside a
// quoted string: byte 10 becomes \x0a.
std::string Escaped(const std::string& bytes)
{
    std::string out;
    char escape[8];
    for (unsigned char b : bytes) {
        std::snprintf(escape, sizeof escape, "\\x%02x", b);
        out += escape;
    }
    return out;
}

// Builds the script call that the login page runs. The fourth argument follows from the address:
// '1' when there is one to go to, '0' when it is empty.
std::string Answer(const char* code, const std::string& url, const char* text, const std::string& name = {})
{
    return std::string("ptuiCB('") + code + "','0','" + url + "','" + (url.empty() ? "0" : "1") + "','" + text +
           "', '" + name + "');";
}

// Lower-case digits count as a malformed request and not as a wrong password, since Judge compares
// the hash exactly.
bool IsUpperHash(const std::string& p)
{
    return p.size() == 32 && p.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

bool IsSuccessPage(const std::string& u1)
{
    return u1.rfind("http://", 0) == 0 && u1.size() > kSuccessPage.size() + 7 &&
           u1.compare(u1.size() - kSuccessPage.size(), kSuccessPage.size(), kSuccessPage) == 0;
}

} // namespace

LoginServer::LoginServer(const WebAccounts& accounts, WebSessions& sessions) : accounts_(accounts), sessions_(sessions)
{
    // The handlers hold this object's address, so it must stay where it was built while the server
    // runs.
    http_.Routes().Get("/check", [this](const httplib::Request& req, httplib::Response& res) { Check(req, res); });
    http_.Routes().Get("/getimage", [this](const httplib::Request& req, httplib::Response& res) { Captcha(req, res); });
    http_.Routes().Get("/login", [this](const httplib::Request& req, httplib::Response& res) { Login(req, res); });
}

int LoginServer::Start()
{
    return http_.Start();
}

// Callers pass 0 when the number could not be read, so such faults are gathered under 0.
void LoginServer::Refuse(uint32_t uin, const std::string& fault, httplib::Response& res)
{
    sessions_.CountViolation(uin, fault);
    res.status = 400;
    res.set_content(fault, "text/plain");
}

void LoginServer::Check(const httplib::Request& req, httplib::Response& res)
{
    uint32_t uin = 0;
    // Read before the query is judged, so that a fault elsewhere in it still counts for the right
    // account.
    const bool numbered = ParseUin(req.get_param_value("uin"), uin);
    // The nullptr entries have no fixed value; r and uin get their own tests below. Only the first
    // fault found is reported.
    std::string fault = QueryFault(req, {{"uin", nullptr}, {"appid", kAppId}, {"ptlang", "2052"}, {"r", nullptr}});
    if (fault.empty() && !IsRandomFraction(req.get_param_value("r")))
        fault = "check: r is not a random fraction";
    if (fault.empty() && !numbered)
        fault = "check: uin is not a QQ number";
    if (!fault.empty())
        return Refuse(numbered ? uin : 0, "check: " + fault, res);

    const WebAccount* account = accounts_.Find(uin);
    // An unknown number is answered like an account without a captcha; Judge turns it away later.
    const bool captcha = account && account->needsCaptcha;
    // With a captcha this is the type that the picture request brings back as vc_type; without one
    // it is the verify code itself, ready for the login.
    const std::string second = captcha ? sessions_.IssueCaptchaType(uin) : sessions_.IssueVerifyCode(uin);
    res.set_content("ptui_checkVC('" + std::string(captcha ? "1" : "0") + "','" + second + "','" +
                        Escaped(world::UinBytes(uin)) + "');",
                    kScript);
}

void LoginServer::Captcha(const httplib::Request& req, httplib::Response& res)
{
    uint32_t uin = 0;
    const bool numbered = ParseUin(req.get_param_value("uin"), uin);
    std::string fault = QueryFault(req, {{"aid", kAppId}, {"r", nullptr}, {"vc_type", nullptr}, {"uin", nullptr}});
    if (fault.empty() && !IsRandomFraction(req.get_param_value("r")))
        fault = "r is not a random fraction";
    if (!fault.empty())
        return Refuse(numbered ? uin : 0, "captcha: " + fault, res);
    // An empty type is what a client sends when its check failed; any other
    // type must be the one the last check handed out.
    const std::string type = req.get_param_value("vc_type");
    // Only counted: the picture is still sent, unlike after the faults above.
    if (numbered && !type.empty() && type != sessions_.CaptchaType(uin))
        sessions_.CountViolation(uin, "captcha: vc_type was not issued");
    // Numbers that are no account still get a picture; their login fails later.
    const std::string text = numbered ? sessions_.IssueCaptchaText(uin)
                                      : sessions_.NewToken(CaptchaImage::kLength, CaptchaImage::Alphabet());
    // A stored picture could show another text than the one the login will be compared with.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(CaptchaImage::RenderBmp(text, sessions_.NewSeed()), "image/bmp");
}

void LoginServer::Login(const httplib::Request& req, httplib::Response& res)
{
    uint32_t uin = 0;
    const bool numbered = ParseUin(req.get_param_value("u"), uin);
    std::string fault = QueryFault(req, {{"u", nullptr}, {"p", nullptr}, {"verifycode", nullptr},
                                         {"mibao_css", "m_qzone"}, {"aid", kAppId}, {"u1", nullptr},
                                         {"ptredirect", "1"}, {"h", "1"}, {"from_ui", "1"}, {"dumy", ""},
                                         {"fp", "loginerroralert"}, {"g", "1"}, {"t", "1"}, {"dummy", ""}});
    if (fault.empty() && !IsUpperHash(req.get_param_value("p")))
        fault = "p is not 32 upper-case hexadecimal digits";
    if (fault.empty() && !IsSuccessPage(req.get_param_value("u1")))
        fault = "u1 is not the login-success page";
    if (!fault.empty())
        return Refuse(numbered ? uin : 0, "login: " + fault, res);
    // From here on the status is not an error, even for a wrong password; the code inside the
    // answer tells.
    res.set_content(Judge(req, res), kScript);
}

// The order of the tests decides which answer wins when several apply: number, throttling, verify
// code, password, then the account's own obstacles.
std::string LoginServer::Judge(const httplib::Request& req, httplib::Response& res)
{
    uint32_t uin = 0;
    if (!ParseUin(req.get_param_value("u"), uin))
        return Answer("10", {}, "您输入的号码有误，请重新输入。");
    const WebAccount* account = accounts_.Find(uin);
    // Returns before the verify code is taken, so a throttled try does not touch it.
    if (account && account->throttled)
        return Answer("7", {}, "很遗憾，网络连接出现异常，请您稍后再试。");

    // Taken once and kept, because the hash below is computed with the same code.
    const std::string expected = sessions_.TakeVerifyCode(uin);
    if (expected.empty())
        sessions_.CountViolation(uin, "login: no verify code was issued by a check or captcha");
    // Emptiness is tested first, or an empty verifycode would match a code that was never issued.
    // Case is ignored in what the user typed.
    if (expected.empty() || strcasecmp(expected.c_str(), req.get_param_value("verifycode").c_str()) != 0)
        return Answer("4", {}, "您输入的验证码不正确，请重新输入。");

    // An unknown number and a wrong password give the same answer; testing the account first also
    // keeps the null pointer from being read.
    if (!account || world::ExpectedLoginHash(account->digest, world::UinBytes(uin), expected) !=
                        req.get_param_value("p"))
        return Answer("3", {}, "您输入的帐号或密码不正确，请重新输入。");

    // Built from the Host header, so the address leads back to the host and port the client used.
    const std::string self = "http://" + req.get_header_value("Host");
    const std::string who = "?uin=" + std::to_string(uin);
    // Code 0 here without a session or cookies: the address leads to a further step, not to the
    // success page. An account with both flags gets this one.
    if (account->mibao)
        return Answer("0", self + "/mibao_vry" + who, "请验证密保。");
    if (account->abnormal)
        return Answer("0", self + "/abnormal_index" + who, "您的号码存在异常。");
    return Success(req, res, *account);
}

// The only place here that opens a session, reached when each test in Judge has passed.
std::string LoginServer::Success(const httplib::Request& req, httplib::Response& res, const WebAccount& account)
{
    const std::string skey = sessions_.LogIn(account.uin);
    const std::string uinCookie = world::UinCookie(account.uin);
    // set_header adds to the headers and does not replace one of the same name, so all three
    // cookies are sent.
    res.set_header("Set-Cookie", "uin=" + uinCookie + "; Path=/");
    res.set_header("Set-Cookie", "pt2gguin=" + uinCookie + "; Path=/");
    res.set_header("Set-Cookie", "skey=" + skey + "; Path=/");
    return Answer("0", req.get_param_value("u1"), "登录成功！", account.name);
}

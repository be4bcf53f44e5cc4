// The login protocol against a strict stand-in for the QQ login servers
// (nginx on loopback): the login answers success only to the exact request
// of account 12345 with password "password123" and verify code "!ABC" (in
// either case), and only when the cookie that the check set comes with it.

#include <gtest/gtest.h>

#include <string>

#include "../support/TempDir.h"
#include "../http/NginxServer.h"
#include "config/CGameConfig.h"
#include "login/CWebLogin.h"
#include "login/LoginAnswers.h"
#include "net/CookieStore.h"

namespace {

// The check answers 12345 with a ready verify code and 22222 with a captcha type; the bytes 56 ce
// are 0x56 * 256 + 0xce = 22222. It also sets the cookie without which /login gives 403, so a test
// must call CheckAccount before a Login that is to succeed. With the cookie but another query,
// /login gives the wrong-password answer, so a mistake in building the request shows up as a
// refused login.
constexpr char kLoginServers[] = R"(
    location = /check {
        if ($args !~ "^uin=(12345|22222)&appid=15000101&ptlang=2052&r=0\.[0-9]+$") { return 403; }
        add_header Set-Cookie "ptvfsession=v1; Path=/";
        if ($arg_uin = "22222") {
            return 200 "ptui_checkVC('1','vct22','\x00\x00\x00\x00\x00\x00\x56\xce');";
        }
        return 200 "ptui_checkVC('0','!ABC','\x00\x00\x00\x00\x00\x00\x30\x39');";
    }
    location = /getimage {
        if ($args !~ "^aid=15000101&r=0\.[0-9]+&vc_type=vct22&uin=22222$") { return 403; }
        return 200 "GIF89a-picture";
    }
    location = /login {
        if ($cookie_ptvfsession != "v1") { return 403; }
        if ($args ~ "^u=12345&p=56662BD0AA4E9725FA133AD8576CC5CC&verifycode=!(ABC|abc)&mibao_css=m_qzone&aid=15000101&u1=http%3A%2F%2Fimg\.example%2Fqzone%2Fv5%2Floginsucc\.html%3Fpara%3Dizone&ptredirect=1&h=1&from_ui=1&dumy=&fp=loginerroralert&g=1&t=1&dummy=$") {
            add_header Set-Cookie "skey=@sk1; Path=/";
            return 200 "ptuiCB('0','0','http://img.example/qzone/v5/loginsucc.html?para=izone','1','登录成功！', 'nick');";
        }
        return 200 "ptuiCB('3','0','','0','您输入的帐号或密码不正确', '');";
    }
)";

const std::string kDigest = "4890B2817DFAB3B7032D8006E4A655BC"; // "password123"

class WebLoginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new NginxServer(kLoginServers); }
    static void TearDownTestSuite() { delete server_; }

    void SetUp() override
    {
        ASSERT_TRUE(server_->Running());
        // The cookie store is one object for the whole process. Without clearing it, a test could
        // send the ptvfsession cookie an earlier one had received and log in without its own
        // check.
        CookieStore::Instance().Clear();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when Load reads it. It starts with number 0, no password and no saved accounts.
        std::ofstream(dir_.File("config.xml")) << "<main><users id=\"0\" passwd=\"\" /></main>";
        ASSERT_EQ(config_.Load(), 0) << config_.LastError();
        for (Endpoint* endpoint : {&endpoints_.check, &endpoints_.captcha, &endpoints_.login})
            ASSERT_EQ(ParseEndpoint(server_->Host(), false, *endpoint), 0);
        // This host is not contacted here: it goes into the u1 part of the login query, which the
        // server compares as text.
        ASSERT_EQ(ParseEndpoint("img.example", false, endpoints_.qzone_imgcache), 0);
    }

    // The store as the file holds it after the login's save.
    std::unique_ptr<CGameConfig> Reloaded() const
    {
        // A second object reading the same two paths shows what reached the disk, where config_
        // would only show what is in memory.
        auto reloaded = std::make_unique<CGameConfig>(dir_.File("config.xml"), dir_.File("key"));
        EXPECT_EQ(reloaded->Load(), 0);
        return reloaded;
    }

    static NginxServer* server_;
    TempDir dir_;
    // Its initializer calls dir_, so it must stay declared after it.
    CGameConfig config_{dir_.File("config.xml"), dir_.File("key")};
    Endpoints endpoints_;
};

NginxServer* WebLoginTest::server_ = nullptr;

TEST_F(WebLoginTest, SavedLoginKeepsTheDigestAndTheLoginKey)
{
    CWebLogin login(endpoints_, config_);
    ASSERT_EQ(login.CheckAccount(12345), 0);
    EXPECT_EQ(login.VerifyCode(), "!ABC");
    EXPECT_EQ(login.UinBytes(), std::string("\x00\x00\x00\x00\x00\x00\x30\x39", 8));

    // The first flag decides whether the password digest is saved, and the second comes back from
    // StartScan as 1 or 0.
    const LoginReport report = login.Login({"12345", "password123", login.VerifyCode(), true, true});
    ASSERT_EQ(report.result, 0) << report.message;
    EXPECT_EQ(login.Uin(), 12345u);
    EXPECT_EQ(login.Skey(), "@sk1");
    EXPECT_EQ(login.StartScan(), 1);
    const auto saved = Reloaded();
    EXPECT_EQ(saved->last_uin, 12345u);
    // The digest is stored and not the password, and a later login can use it in the password's
    // place.
    EXPECT_EQ(saved->last_passwd, kDigest);
    EXPECT_EQ(saved->saved_accounts[12345], kDigest);
}

TEST_F(WebLoginTest, DigestsAndVerifyCodesThatGiveTheSameHash)
{
    struct Case {
        const char* what;
        std::string password, verifyCode;
    };
    // The server accepts a single hash, so each row must lead to it: a digest given as the
    // password is not hashed a second time, and the case of the digest and of the verify code
    // makes no difference.
    const Case cases[] = {
        {"a saved digest as it stands", kDigest, "!ABC"},
        {"a lower-case digest", "482c811da5d5b4bc6d497ffa98491e38", "!ABC"},
        {"a lower-case verify code", "password123", "!abc"},
    };
    for (const Case& c : cases) {
        CWebLogin login(endpoints_, config_);
        ASSERT_EQ(login.CheckAccount(12345), 0);
        EXPECT_EQ(login.Login({"12345", c.password, c.verifyCode, true, false}).result, 0) << c.what;
        EXPECT_EQ(login.StartScan(), 0);
    }
}

TEST_F(WebLoginTest, UnsavedLoginKeepsTheNumberWithAnEmptyValue)
{
    CWebLogin login(endpoints_, config_);
    ASSERT_EQ(login.CheckAccount(12345), 0);
    ASSERT_EQ(login.Login({"12345", "password123", "!ABC", false, false}).result, 0);
    const auto saved = Reloaded();
    EXPECT_EQ(saved->last_passwd, "");
    // Presence is checked first because operator[] would insert a missing number with an empty
    // value, and the next line would then pass without an entry.
    ASSERT_EQ(saved->saved_accounts.count(12345), 1u);
    EXPECT_EQ(saved->saved_accounts[12345], "");
}

TEST_F(WebLoginTest, RefusedLoginsReportAndCheckAgain)
{
    CWebLogin login(endpoints_, config_);
    ASSERT_EQ(login.CheckAccount(12345), 0);
    // The wrong password changes the hash, so the server gives code 3. Login then checks the
    // number again by itself: 12345 gets "!ABC" once more, so no captcha is needed and the user
    // can retry at once.
    LoginReport report = login.Login({"12345", "wrong", "!ABC", true, false});
    EXPECT_EQ(report.result, kLoginRefused);
    EXPECT_EQ(report.caption, "登录失败");
    EXPECT_EQ(report.message, "您输入的帐号或密码不正确!");
    EXPECT_FALSE(report.captcha_needed);
    EXPECT_EQ(login.VerifyCode(), "!ABC");

    // The query does not match, so this is refused too, but the new check of 9999 yields no verify
    // code and the report asks for a captcha.
    report = login.Login({"9999", "password123", "!ABC", true, false});
    EXPECT_EQ(report.result, kLoginRefused);
    EXPECT_TRUE(report.captcha_needed);
    // Two refused logins have left no entry for 12345 in the file.
    EXPECT_EQ(Reloaded()->saved_accounts.count(12345), 0u);
    EXPECT_EQ(login.Skey(), "");
}

TEST_F(WebLoginTest, MissingInputIsReportedBeforeAnythingIsSent)
{
    CWebLogin login(endpoints_, config_);
    const LoginReport noNumber = login.Login({"", "password123", "!ABC", true, false});
    EXPECT_EQ(noNumber.result, kLoginMissingInput);
    EXPECT_EQ(noNumber.caption, "温馨提示");
    EXPECT_EQ(noNumber.message, "请输入qq号码!");
    const LoginReport noPassword = login.Login({"12345", "", "!ABC", true, false});
    EXPECT_EQ(noPassword.result, kLoginMissingInput);
    EXPECT_EQ(noPassword.message, "请输入qq密码!");
    // Still the 0 from the loaded file, so the early return also comes before the configuration is
    // changed.
    EXPECT_EQ(config_.last_uin, 0u);
}

TEST_F(WebLoginTest, CaptchaAccountsGetTheirTypeAndImage)
{
    CWebLogin login(endpoints_, config_);
    // -1 means that no verify code is at hand, not that the request failed: the captcha type and
    // the number bytes are filled in from the answer.
    EXPECT_EQ(login.CheckAccount(22222), -1);
    EXPECT_EQ(login.VcType(), "vct22");
    EXPECT_EQ(login.VerifyCode(), "");
    EXPECT_EQ(login.UinBytes(), std::string("\x00\x00\x00\x00\x00\x00\x56\xce", 8));
    std::string image;
    // The server wants both the type from the check and the number, and the picture comes back
    // byte for byte.
    ASSERT_EQ(login.FetchCaptcha("22222", login.VcType(), image), 0);
    EXPECT_EQ(image, "GIF89a-picture");

    // Low numbers are never asked about and change nothing.
    EXPECT_EQ(login.CheckAccount(10000), -1);
    EXPECT_EQ(login.VcType(), "vct22");
}

TEST_F(WebLoginTest, UnreachableServersAreReportedAsSuch)
{
    // A free port has no listener, so connections are refused at once. The three endpoints are
    // changed before the login object is built from them.
    ASSERT_EQ(ParseEndpoint("127.0.0.1:" + std::to_string(FreeLoopbackPort()), false, endpoints_.login), 0);
    endpoints_.captcha = endpoints_.login;
    endpoints_.check = endpoints_.login;
    CWebLogin login(endpoints_, config_);
    EXPECT_EQ(login.CheckAccount(12345), -1);
    const LoginReport report = login.Login({"12345", "password123", "!ABC", true, false});
    // No answer at all has its own result, so a network fault is not shown as a wrong password.
    EXPECT_EQ(report.result, kLoginRequestFailed);
    EXPECT_EQ(report.caption, "温馨提示");
    EXPECT_EQ(report.message, "网络请求失败，请重试！");
    std::string image = "old";
    EXPECT_EQ(login.FetchCaptcha("12345", "", image), -1);
    // A failed fetch leaves the caller's string alone, so a picture already held is not lost.
    EXPECT_EQ(image, "old");
}

} // namespace

#include "WebWorldFixture.h"

#include "world/web/CaptchaImage.h"

#include <cstring>

namespace {

uint32_t Le32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Columns of the picture that hold a dark (text) pixel.
std::vector<bool> InkColumns(const std::string& bmp, int width, int height)
{
    const int row = (width * 3 + 3) & ~3;
    std::vector<bool> ink(width, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bmp.data() + 54 + y * row + x * 3);
            if (p[0] + p[1] + p[2] < 3 * 110)
                ink[x] = true;
        }
    }
    return ink;
}

int InkRuns(const std::vector<bool>& ink)
{
    int runs = 0;
    for (size_t x = 0; x < ink.size(); ++x)
        runs += ink[x] && (x == 0 || !ink[x - 1]);
    return runs;
}

} // namespace

TEST_F(WebWorldTest, CheckGivesVerifyCodeOrCaptchaTypeAndTheNumberAsEightEscapes)
{
    const CheckReply plain = Check(kPlain);
    EXPECT_EQ(plain.code, "0");
    ASSERT_EQ(plain.second.size(), 4u);
    EXPECT_EQ(plain.second[0], '!');
    EXPECT_EQ(plain.escapes, "\\x00\\x00\\x00\\x00\\x01\\x35\\x24\\xa1");

    const CheckReply captcha = Check(kCaptcha);
    EXPECT_EQ(captcha.code, "1");
    EXPECT_FALSE(captcha.second.empty());
    EXPECT_EQ(captcha.second, sessions.CaptchaType(kCaptcha));
    EXPECT_EQ(captcha.escapes, "\\x00\\x00\\x00\\x00\\x01\\x35\\x24\\xa4");

    // A number that is no account is not given away by the check.
    EXPECT_EQ(Check(20269999).code, "0");
    EXPECT_EQ(sessions.Violations(kPlain) + sessions.Violations(kCaptcha) + sessions.Violations(0), 0);
}

TEST_F(WebWorldTest, MalformedChecksAreRefusedAndCounted)
{
    const std::string base = Base(login.Port()) + "/check?";
    const struct {
        std::string query;
        uint32_t blamed;
    } cases[] = {
        {"uin=20260001&appid=15000101&ptlang=2052", kPlain},                 // no r
        {"uin=20260001&appid=15000102&ptlang=2052&r=0.5", kPlain},           // other application
        {"uin=20260001&appid=15000101&ptlang=2052&r=0.5&x=1", kPlain},       // a name too many
        {"uin=20260001&appid=15000101&ptlang=2052&r=0.99999", kPlain},       // r beyond the generator
        {"uin=20260001&uin=20260001&appid=15000101&ptlang=2052&r=0.5", kPlain},
        {"uin=10000&appid=15000101&ptlang=2052&r=0.5", 0},                   // never an account
    };
    int expected[2] = {0, 0};
    for (const auto& c : cases) {
        EXPECT_EQ(probe.Get(base + c.query).status, 400) << c.query;
        ++expected[c.blamed == 0 ? 0 : 1];
    }
    EXPECT_EQ(sessions.Violations(0), expected[0]);
    EXPECT_EQ(sessions.Violations(kPlain), expected[1]);
}

TEST_F(WebWorldTest, CaptchaIsAReadableBmpWhoseTextTheWorldKeepsAndTheLoginNeeds)
{
    const CheckReply check = Check(kCaptcha);
    const std::string url = Base(login.Port()) + "/getimage?aid=15000101&r=0.123&vc_type=" + check.second +
                            "&uin=" + std::to_string(kCaptcha);
    const Fetched image = probe.Get(url);
    ASSERT_EQ(image.status, 200);
    EXPECT_EQ(image.contentType, "image/bmp");
    ASSERT_GT(image.body.size(), 54u);
    EXPECT_EQ(image.body.substr(0, 2), "BM");
    EXPECT_EQ(Le32(image.body, 2), image.body.size());
    EXPECT_EQ(Le32(image.body, 10), 54u);
    const int width = static_cast<int>(Le32(image.body, 18)), height = static_cast<int>(Le32(image.body, 22));
    EXPECT_EQ(Le32(image.body, 28) & 0xFFFF, 24u);
    ASSERT_EQ(image.body.size(), 54u + static_cast<size_t>((width * 3 + 3) & ~3) * height);
    // Four characters, each its own block of dark columns.
    EXPECT_EQ(InkRuns(InkColumns(image.body, width, height)), 4);

    const std::string text = sessions.CaptchaText(kCaptcha);
    ASSERT_EQ(text.size(), CaptchaImage::kLength);
    EXPECT_EQ(text.find_first_not_of(CaptchaImage::Alphabet()), std::string::npos);

    // A second picture replaces the first: only its text logs in, typed in any case.
    ASSERT_EQ(probe.Get(url).status, 200);
    const std::string second = sessions.CaptchaText(kCaptcha);
    std::string typed = second;
    for (char& c : typed)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Fetched f = Login(kCaptcha, "demo0004", typed);
    EXPECT_EQ(f.body.rfind("ptuiCB('0'", 0), 0u) << f.body;
    EXPECT_EQ(sessions.Violations(kCaptcha), 0);
}

TEST_F(WebWorldTest, CaptchaOfAnotherTypeIsCounted)
{
    Check(kCaptcha);
    const Fetched image = probe.Get(Base(login.Port()) + "/getimage?aid=15000101&r=0.1&vc_type=FFFF&uin=20260004");
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(sessions.Violations(kCaptcha), 1);
    // A client whose check failed asks with no type at all; that is allowed.
    probe.Get(Base(login.Port()) + "/getimage?aid=15000101&r=0.1&vc_type=&uin=20260004");
    EXPECT_EQ(sessions.Violations(kCaptcha), 1);
}

TEST_F(WebWorldTest, LoginAnswersEveryFormOfTheTable)
{
    const struct {
        std::string name;
        uint32_t uin;
        std::string password;
        bool wrongCode;
        std::string start, contains;
    } cases[] = {
        {"success", kPlain, "demo0001", false, "ptuiCB('0'", "登录成功"},
        {"non-ASCII password", kWideSecret, "超市2026", false, "ptuiCB('0'", "登录成功"},
        {"wrong password", kPlain, "demo0002", false, "ptuiCB('3'", ""},
        {"unknown number", 20269999, "demo0001", false, "ptuiCB('3'", ""},
        {"wrong verify code", kPlain, "demo0001", true, "ptuiCB('4'", ""},
        {"throttled", kThrottled, "demo0007", false, "ptuiCB('7'", ""},
        {"mibao", kMibao, "demo0005", false, "ptuiCB('0'", "mibao_vry"},
        {"abnormal", kAbnormal, "demo0006", false, "ptuiCB('0'", "abnormal_index"},
    };
    for (const auto& c : cases) {
        const std::string code = Check(c.uin).second;
        const Fetched f = Login(c.uin, c.password, c.wrongCode ? "!ZZZ" : code);
        EXPECT_EQ(f.status, 200) << c.name;
        EXPECT_EQ(f.body.rfind(c.start, 0), 0u) << c.name << ": " << f.body;
        EXPECT_NE(f.body.find(c.contains), std::string::npos) << c.name << ": " << f.body;
        EXPECT_EQ(sessions.Violations(c.uin), 0) << c.name;
    }
    // The marked accounts never get a login key, however right their password.
    EXPECT_EQ(sessions.LoginKey(kMibao), "");
    EXPECT_EQ(sessions.LoginKey(kAbnormal), "");
    EXPECT_EQ(sessions.LoginKey(kThrottled), "");

    for (const char* u : {"10000", "abc", "99999999999"})
        EXPECT_EQ(probe.Get(LoginUrl(u, std::string(32, 'A'), "!AAA")).body.rfind("ptuiCB('10'", 0), 0u) << u;
}

TEST_F(WebWorldTest, SuccessfulLoginSetsTheLoginKeyCookieForTheLoginHost)
{
    const std::string skey = LogIn(kPlain, "demo0001");
    ASSERT_FALSE(skey.empty());
    EXPECT_EQ(skey, sessions.LoginKey(kPlain));
    EXPECT_EQ(probe.Cookie("uin"), "o0020260001");
    EXPECT_EQ(probe.Cookie("pt2gguin"), "o0020260001");
    bool found = false;
    for (const std::string& line : probe.Cookies()) {
        if (line.find("\tskey\t") == std::string::npos)
            continue;
        found = true;
        // Host-only (not a domain-wide cookie), path "/".
        EXPECT_EQ(line.rfind("127.0.0.1\tFALSE\t/\t", 0), 0u) << line;
    }
    EXPECT_TRUE(found);
}

TEST_F(WebWorldTest, VerifyCodeServesOneLoginOnly)
{
    const std::string code = Check(kPlain).second;
    EXPECT_EQ(Login(kPlain, "demo0002", code).body.rfind("ptuiCB('3'", 0), 0u);
    // Replaying the code without a new check is a client fault.
    EXPECT_EQ(Login(kPlain, "demo0001", code).body.rfind("ptuiCB('4'", 0), 0u);
    EXPECT_EQ(sessions.Violations(kPlain), 1);
    EXPECT_EQ(sessions.LoginKey(kPlain), "");
}

TEST_F(WebWorldTest, MalformedLoginsAreRefusedAndCounted)
{
    const std::string code = Check(kPlain).second;
    const std::string p = world::ExpectedLoginHash(world::Md5UpperHex("demo0001"), world::UinBytes(kPlain), code);
    const std::string good = LoginUrl("20260001", p, code);
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string url = good;
        url.replace(url.find(from), from.size(), to);
        return url;
    };
    std::string lower = p;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string cases[] = {
        replaced("&dummy=", ""),                          // a name missing
        replaced("&dummy=", "&dummy=&extra=1"),           // a name too many
        replaced("aid=15000101", "aid=1"),                // another application
        replaced("fp=loginerroralert", "fp=x"),           // a fixed value changed
        replaced(p, lower),                               // the hash in lower case
        replaced("loginsucc.html", "other.html"),         // u1 not the success page
    };
    for (const std::string& url : cases)
        EXPECT_EQ(probe.Get(url).status, 400) << url;
    EXPECT_EQ(sessions.Violations(kPlain), static_cast<int>(std::size(cases)));
    // None of them used up the verify code.
    EXPECT_EQ(probe.Get(good).body.rfind("ptuiCB('0'", 0), 0u);
}

/*
 * Feeds fixed server answers and request values to the stateless login helpers and compares what
 * comes out. The parsers take the text of a check or login answer and give a result code, the
 * extracted fields or a message to show; the request builders turn a number, a verify code and a
 * hash into a path with its query. No test needs a server or depends on another.
 */
#include <gtest/gtest.h>

#include <string>

#include "login/LoginAnswers.h"

namespace {

// The length is needed because the literal starts with zero bytes, where a plain C string would
// end. The last two bytes give 0x30 * 256 + 0x39 = 12345.
const std::string kUin12345("\x00\x00\x00\x00\x00\x00\x30\x39", 8);

TEST(LoginAnswersTest, CheckAnswers)
{
    struct Case {
        const char* body;
        int result;
        std::string verifyCode, vcType, uinBytes;
    };
    // Raw strings pass each \x00 to the parser as four characters. A first argument of 0 puts the
    // second into verify_code; another one, even 'x', gives 1 and puts it into vc_type. Quotes are
    // optional, but the name, the brackets and exactly three arguments are required, so the comma
    // in '!A','B' makes the answer invalid.
    const Case cases[] = {
        {R"(ptui_checkVC('0','!ABC','\x00\x00\x00\x00\x00\x00\x30\x39');)", 0, "!ABC", "", kUin12345},
        {R"(ptui_checkVC('1','a1b2c3d4e5','\x00\x00\x00\x00\x00\x00\x30\x39');)", 1, "", "a1b2c3d4e5",
         kUin12345},
        {R"(ptui_checkVC('x','!ABC','\x00');)", 1, "", "!ABC", std::string(1, '\0')},
        {R"(ptui_checkVC(0,!ABC,\x01\xfF);)", 0, "!ABC", "", "\x01\xff"},
        {R"(ptuiCB('0','!ABC','\x00');)", -1, "", "", ""},
        {R"(ptui_checkVC('0','!ABC');)", -1, "", "", ""},
        {R"(ptui_checkVC('0','!A','B','\x00');)", -1, "", "", ""},
        {R"(ptui_checkVC)('0','!ABC','\x00'()", -1, "", "", ""},
        {"ptui_checkVC", -1, "", "", ""},
        {"", -1, "", "", ""},
    };
    for (const Case& c : cases) {
        // A new object for each case, so the rows with -1 also show that a rejected answer fills
        // no field.
        CheckAnswer answer;
        EXPECT_EQ(ParseCheckAnswer(c.body, answer), c.result) << c.body;
        EXPECT_EQ(answer.verify_code, c.verifyCode) << c.body;
        EXPECT_EQ(answer.vc_type, c.vcType) << c.body;
        EXPECT_EQ(answer.uin_bytes, c.uinBytes) << c.body;
    }
}

TEST(LoginAnswersTest, UinBytesTakeOnlyTwoDigitEscapes)
{
    EXPECT_EQ(ParseUinBytes(R"(\x00\x00\x00\x00\x00\x00\x30\x39)"), kUin12345);
    EXPECT_EQ(ParseUinBytes(R"(\xAb\xcD)"), "\xab\xcd");
    // One digit, three digits and a non-hex digit are each skipped whole: \x123 does not become
    // 0x12 followed by "3". Only \x41 remains, which is "A".
    EXPECT_EQ(ParseUinBytes(R"(\x1\x123\xg0\x41)"), "A");
}

TEST(LoginAnswersTest, LoginAnswerTable)
{
    const std::string success =
        "ptuiCB('0','0','http://imgcache.example/qzone/v5/loginsucc.html?para=izone','1',"
        "'登录成功！', 'nick');";
    struct Case {
        std::string body;
        bool success;
        std::string message;
        // Rows that leave this out expect None, so only wrong number, password and verify code
        // name an input at fault.
        LoginFault fault = LoginFault::None;
    };
    // Messages are the client's own texts, not the server's. A first argument of 0 alone is no
    // success: the two aq.example pages also come with 0 and are told apart by their address.
    // Unknown codes, a leading space and an empty body end in the general message.
    const Case cases[] = {
        {success, true, ""},
        {"ptuiCB('10','0','','0','号码有误', '');", false, "您输入的号码有误!", LoginFault::Number},
        {"ptuiCB('3','0','','0','密码错误', '');", false, "您输入的帐号或密码不正确!", LoginFault::Password},
        {"ptuiCB('4','0','','0','验证码错误', '');", false, "您输入的验证码有误!", LoginFault::VerifyCode},
        {"ptuiCB('7','0','','0','', '');", false,
         "网络连接异常！如果您登录了多个Q号，可能会被tx做此限制，可等待半个小时左右，再尝试登录！"},
        {"ptuiCB('0','0','http://aq.example/cn/mibao_vry','1','', '');", false,
         "辅助器暂不支持“密保卡”登录！请取消该号码的密保卡或者手机绑定后再试！"},
        {"ptuiCB('0','0','http://aq.example/abnormal_index','1','', '');", false,
         "号码异常，请登录网页修改密码后再试。"},
        {"ptuiCB('100','0','','0','', '');", false, "登录失败请重新登录!"},
        {" ptuiCB('0','0','','1','', '');", false, "登录失败请重新登录!"},
        {"", false, "登录失败请重新登录!"},
    };
    for (const Case& c : cases) {
        const LoginVerdict verdict = ReadLoginAnswer(c.body);
        EXPECT_EQ(verdict.success, c.success) << c.body;
        EXPECT_EQ(verdict.message, c.message) << c.body;
        EXPECT_EQ(verdict.fault, c.fault) << c.body;
    }
}

TEST(LoginAnswersTest, RequestObjects)
{
    // The random number is written as digits after "0.", so 77 gives 0.77 and 5 gives 0.5.
    EXPECT_EQ(CheckObject(12345, 77), "/check?uin=12345&appid=15000101&ptlang=2052&r=0.77");
    EXPECT_EQ(CaptchaObject(5, "a1b2", "12345"), "/getimage?aid=15000101&r=0.5&vc_type=a1b2&uin=12345");
    // In u1 the scheme and path are percent-encoded, but the colon before the port stays as it is,
    // and so does the "!" of the verify code.
    EXPECT_EQ(LoginObject("12345", "56662BD0AA4E9725FA133AD8576CC5CC", "!abc", "img.example:8080"),
              "/login?u=12345&p=56662BD0AA4E9725FA133AD8576CC5CC&verifycode=!abc"
              "&mibao_css=m_qzone&aid=15000101&u1=http%3A%2F%2Fimg.example:8080"
              "%2Fqzone%2Fv5%2Floginsucc.html%3Fpara%3Dizone"
              "&ptredirect=1&h=1&from_ui=1&dumy=&fp=loginerroralert&g=1&t=1&dummy=");
}

} // namespace

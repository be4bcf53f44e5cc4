/*
 * Checks the pure functions behind the session key requests: the g_tk number and cookie value sent
 * with a request, and the two parsers that read its answers. ParseAppFrameAnswer fills openid,
 * openkey and pfkey of a GameKeys from JSON, and ParseGamePage fills uid and secret from a page's
 * flashvars. Both return 0 or a failure code and leave the keys as they were on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "login/SessionKeyAnswers.h"

namespace {

TEST(SessionKeyAnswersTest, GtkAndAccountCookie)
{
    // Starting at 5381, each byte turns the value into value * 33 + byte: "abc" goes through
    // 177670 and 5863208 to 193485963. Empty text therefore gives the start value.
    EXPECT_EQ(ComputeGtk("abc"), 193485963u);
    EXPECT_EQ(ComputeGtk(""), 5381u);
    // Bytes above 127 count as negative (computed apart, in Python).
    EXPECT_EQ(ComputeGtk("@Zx9\xff"), 213418063u);
    // The number is padded with zeros to ten digits; the largest 32-bit number already has ten.
    EXPECT_EQ(AccountCookieValue(12345), "o0000012345");
    EXPECT_EQ(AccountCookieValue(4294967295u), "o4294967295");
}

TEST(SessionKeyAnswersTest, AppFrameAnswers)
{
    struct Case {
        const char* body;
        int result;
        const char* openid;
        const char* openkey;
        const char* pfkey;
    };
    // ret decides first: fractions are cut toward zero, so 0.9 passes and -3.7 is -3; a missing or
    // string ret counts as 0, true as nonzero. Then data may be missing but must otherwise be an
    // object, and fields that are not strings become empty. Text around the braces is ignored, so
    // the cb(...) wrapper passes, while a missing closing brace or "}{" means no data at all and
    // not broken JSON.
    const Case cases[] = {
        {R"({"ret":0,"data":{"openid":"OID","openkey":"OKEY","pfkey":"PF"}})", 0, "OID", "OKEY", "PF"},
        {R"(cb({"ret":0,"data":{"openid":"A","openkey":"B","pfkey":"C"}});)", 0, "A", "B", "C"},
        {R"({"ret":0})", 0, "", "", ""},
        {R"({"data":{"openid":1,"openkey":null,"pfkey":"P"}})", 0, "", "", "P"},
        {R"({"ret":0.9,"data":{"openid":"A"}})", 0, "A", "", ""},
        {R"({"ret":false,"data":{}})", 0, "", "", ""},
        {R"({"ret":"1","data":{}})", 0, "", "", ""},
        {R"({"ret":-3,"data":{"openid":"A"}})", kLoginKeyExpired, "-", "-", "-"},
        {R"({"ret":-3.7})", kLoginKeyExpired, "-", "-", "-"},
        {R"({"ret":-2,"data":{"openid":"A"}})", kKeyRefused, "-", "-", "-"},
        {R"({"ret":-1.5})", kKeyRefused, "-", "-", "-"},
        {R"({"ret":true})", kKeyRefused, "-", "-", "-"},
        {R"({"ret":18446744073709551615})", kKeyRefused, "-", "-", "-"},
        {R"({"ret":0,"data":[1,2]})", kKeyDataNotObject, "-", "-", "-"},
        {R"({"ret":0,"data":null})", kKeyDataNotObject, "-", "-", "-"},
        {R"({"ret":0,"data":)", kNoKeyData, "-", "-", "-"},
        {"no json here", kNoKeyData, "-", "-", "-"},
        {"}{", kNoKeyData, "-", "-", "-"},
        {R"({"ret":0 "data":{}})", kKeyJsonBroken, "-", "-", "-"},
        {R"({"ret" 0})", kKeyJsonBroken, "-", "-", "-"},
    };
    for (const Case& c : cases) {
        // The dashes tell an untouched field from one set to empty: success without data gives "",
        // failure leaves "-".
        GameKeys keys{"-", "-", "-", "", ""};
        EXPECT_EQ(ParseAppFrameAnswer(c.body, keys), c.result) << c.body;
        EXPECT_EQ(keys.openid, c.openid) << c.body;
        EXPECT_EQ(keys.openkey, c.openkey) << c.body;
        EXPECT_EQ(keys.pfkey, c.pfkey) << c.body;
    }
}

TEST(SessionKeyAnswersTest, DeepNestingIsABrokenAnswerNotACrash)
{
    // All brackets are closed, so this is well-formed JSON and only its depth can make it fail. A
    // parser that recursed without a limit would use up the stack.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    GameKeys keys;
    EXPECT_EQ(ParseAppFrameAnswer(deep, keys), kKeyJsonBroken);
}

TEST(SessionKeyAnswersTest, GamePages)
{
    struct Case {
        const char* page;
        int result;
        const char* uid;
        const char* secret;
    };
    // The first flashvars that matches is used, and within it a later uid replaces an earlier one.
    // A pair with a second "=" is dropped whole, so secret=ab=cd leaves secret empty. A line break
    // inside the quotes spoils that match and the search goes on to the next one. Single quotes,
    // upper case or a missing end quote do not match.
    const Case cases[] = {
        {R"(<embed flashvars="uid=77&secret=s3cr&x=1" />)", 0, "77", "s3cr"},
        {R"(<a flashvars="uid=1&secret=A"><b flashvars="uid=2&secret=B">)", 0, "1", "A"},
        {R"(flashvars="uid=77&secret=ab=cd")", 0, "77", ""},
        {R"(flashvars="uid=1&uid=2&&secret=&=v&bare")", 0, "2", ""},
        {R"(flashvars="")", 0, "", ""},
        {"flashvars=\"uid=1\nsecret=2\" flashvars=\"uid=3&secret=4\"", 0, "3", "4"},
        {"flashvars=\"uid=1\r\" x", kNoKeyData, "-", "-"},
        {R"(flashvars='uid=1&secret=2')", kNoKeyData, "-", "-"},
        {R"(FLASHVARS="uid=1")", kNoKeyData, "-", "-"},
        {"flashvars=\"uid=1&secret=2", kNoKeyData, "-", "-"},
        {"", kNoKeyData, "-", "-"},
    };
    for (const Case& c : cases) {
        GameKeys keys{"", "", "", "-", "-"};
        EXPECT_EQ(ParseGamePage(c.page, keys), c.result) << c.page;
        EXPECT_EQ(keys.uid, c.uid) << c.page;
        EXPECT_EQ(keys.secret, c.secret) << c.page;
    }
}

TEST(SessionKeyAnswersTest, HugeUnterminatedFlashvarsEndsCleanly)
{
    // With 10 MiB after the opening quote, a matcher that recursed per character would exhaust the
    // stack.
    std::string page = "<html>flashvars=\"";
    page.append(10 * 1024 * 1024, 'a');
    GameKeys keys;
    EXPECT_EQ(ParseGamePage(page, keys), kNoKeyData);
    // The same text with its end quote is accepted, so it was the missing quote and not the size
    // that failed above.
    page += "\"";
    EXPECT_EQ(ParseGamePage(page, keys), 0);
}

} // namespace

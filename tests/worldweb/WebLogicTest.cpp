/*
 * Pins the login hashes and the account file reader to fixed results, with no server running. A
 * password digest, the account number's bytes and a verify code go together into the login hash.
 * The account tests check a shipped digest against that same password digest, then feed Parse
 * broken texts to see that the accounts already held stay as they were.
 */
#include "world/web/WebAccounts.h"
#include "world/web/WebHash.h"

#include <gtest/gtest.h>

TEST(WebHash, LoginHashMatchesAnIndependentlyComputedValue)
{
    const std::string digest = world::Md5UpperHex("demo0001");
    EXPECT_EQ(digest, "AB228CFE3DA6C5F680C09CF8ED39FAD7");
    EXPECT_EQ(world::Md5UpperHex("超市2026"), "3E49AC74868A5DE970564DF2DFEE6CCC");
    const std::string bytes = world::UinBytes(20260001);
    // Eight bytes, high byte first: 20260001 is 0x013524A1, so four zero bytes lead. The explicit
    // length keeps them, since a plain C string would end at the first zero.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\x01\x35\x24\xa1", 8));
    EXPECT_EQ(world::ExpectedLoginHash(digest, bytes, "!abc"), "138A149601DFFDC1AAEC53D8C071834B");
    EXPECT_EQ(world::ExpectedLoginHash(digest, bytes, "!ABC"), "138A149601DFFDC1AAEC53D8C071834B");
    // A digest in lower case is the same digest.
    EXPECT_EQ(world::ExpectedLoginHash("ab228cfe3da6c5f680c09cf8ed39fad7", bytes, "!ABC"),
              "138A149601DFFDC1AAEC53D8C071834B");
    // A digest must be 32 hex digits: 31 of them, or 32 characters with a G in front, give an
    // empty hash.
    EXPECT_EQ(world::ExpectedLoginHash(digest.substr(1), bytes, "!ABC"), "");
    EXPECT_EQ(world::ExpectedLoginHash("G" + digest.substr(1), bytes, "!ABC"), "");
}

TEST(WebHash, GtkAndAccountCookie)
{
    // From 5381, each byte makes hash * 33 + byte: 177670 after a, 5863208 after b, 193485963
    // after c.
    EXPECT_EQ(world::GtkOf("abc"), 193485963u);
    EXPECT_EQ(world::GtkOf(""), 5381u);
    // Bytes above 127 count as negative.
    EXPECT_EQ(world::GtkOf("\xff"), 5381u * 33 - 1);
    EXPECT_EQ(world::UinCookie(12345), "o0000012345");
    EXPECT_EQ(world::UinCookie(4294967295u), "o4294967295");
}

TEST(WebAccounts, ShippedFileHasADemoAccountForEveryAnswer)
{
    WebAccounts accounts;
    std::string error;
    ASSERT_EQ(accounts.Load(VENDRA_SOURCE_DIR "/world/web/accounts.json", error), 0) << error;
    int plain = 0, captcha = 0, mibao = 0, abnormal = 0, throttled = 0;
    for (const WebAccount& a : accounts.All()) {
        plain += !a.needsCaptcha && !a.mibao && !a.abnormal && !a.throttled;
        captcha += a.needsCaptcha;
        mibao += a.mibao;
        abnormal += a.abnormal;
        throttled += a.throttled;
        EXPECT_EQ(a.digest.size(), 32u);
    }
    EXPECT_GE(plain, 2);
    EXPECT_EQ(captcha, 1);
    EXPECT_EQ(mibao, 1);
    EXPECT_EQ(abnormal, 1);
    EXPECT_EQ(throttled, 1);
    ASSERT_NE(accounts.Find(20260001), nullptr);
    EXPECT_EQ(accounts.Find(20260001)->digest, world::Md5UpperHex("demo0001"));
}

TEST(WebAccounts, BadFilesAreRefusedAndKeepTheAccounts)
{
    // Besides wrong shapes and types: 10000 is just too low for an account, 4294967296 is one past
    // 32 bits, and the last text names a number twice.
    const char* bad[] = {
        "",
        "[]",
        "{\"accounts\": {}}",
        "{\"accounts\": [1]}",
        "{\"accounts\": [{\"uin\": 10000, \"password\": \"x\"}]}",
        "{\"accounts\": [{\"uin\": 4294967296, \"password\": \"x\"}]}",
        "{\"accounts\": [{\"uin\": -20000001, \"password\": \"x\"}]}",
        "{\"accounts\": [{\"uin\": \"20000001\", \"password\": \"x\"}]}",
        "{\"accounts\": [{\"uin\": 20000001.5, \"password\": \"x\"}]}",
        "{\"accounts\": [{\"uin\": 20000001}]}",
        "{\"accounts\": [{\"uin\": 20000001, \"password\": \"\"}]}",
        "{\"accounts\": [{\"uin\": 20000001, \"password\": \"x\"}, {\"uin\": 20000001, \"password\": \"y\"}]}",
    };
    WebAccounts accounts;
    std::string error;
    // The mibao mark tells this account from those in the bad texts, which reuse its number
    // without the mark, so a half-applied text would show below.
    ASSERT_EQ(accounts.Parse("{\"accounts\": [{\"uin\": 20000001, \"password\": \"x\", \"mibao\": true}]}", error), 0);
    for (const char* text : bad) {
        error.clear();
        EXPECT_EQ(accounts.Parse(text, error), -1) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    ASSERT_EQ(accounts.All().size(), 1u);
    EXPECT_TRUE(accounts.All()[0].mibao);
    EXPECT_EQ(accounts.Load("no-such-file.json", error), -1);
}

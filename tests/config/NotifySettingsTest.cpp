// main/notify in config.xml: what the dialog saves comes back whole, the
// mail password only sealed in the file; a refused element is said, leaves
// the defaults in force and stays in the file as it stood until new
// settings replace it.

#include "config/CGameConfig.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Leaves main open, so that a test's notify element fits between this and kClose.
constexpr const char* kOpen = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><users id=\"0\" passwd=\"\"/>";
constexpr const char* kClose = "</main>";

class NotifySettingsTest : public ::testing::Test {
protected:
    // Overwrites config.xml and loads it. The key argument names a folder below dir_, so another
    // name means another password.key for the same configuration.
    std::unique_ptr<CGameConfig> StoreWith(const std::string& notify, const std::string& key = "key")
    {
        WriteFile(dir_.File("config.xml"), kOpen + notify + kClose);
        return Reload(key);
    }
    // A new store knows just what is on disk, which makes this the way to see what a save really
    // wrote. Load must return 0 even when the notify element is refused, because the refusal is
    // reported through notify_error.
    std::unique_ptr<CGameConfig> Reload(const std::string& key = "key")
    {
        auto store = std::make_unique<CGameConfig>(dir_.File("config.xml"), dir_.File(key + "/password.key"));
        EXPECT_EQ(store->Load(), 0) << store->LastError();
        return store;
    }
    std::string File() const { return ReadFile(dir_.File("config.xml")); }

    // Shared by the stores of one test, so a reload finds the file and the keys an earlier store
    // left.
    TempDir dir_;
};

TEST_F(NotifySettingsTest, SavedSettingsComeBackWholeWithThePasswordSealedInTheFile)
{
    auto store = StoreWith("");
    EXPECT_EQ(store->notify, NotifySettings()) << "no element: the defaults";
    EXPECT_TRUE(store->notify_error.empty());

    NotifySettings& n = store->notify;
    n.quiet_minutes = 45;
    n.per_hour = 7;
    n.reconnect_alarm_minutes = 12;
    n.desktop = {false, {"login_expired"}};
    n.webhook.on = true;
    n.webhook.events = {"scan_failed", "daily_summary"};
    // The ampersand and the quotes have to survive being written as an XML attribute and read
    // again.
    n.webhook.url = "https://hook.example.cn/a?b=1&c=\"d\"";
    n.webhook.plain_text = true;
    n.mail.on = true;
    n.mail.events = {};
    n.mail.server = "smtps://mail.example.cn:465";
    n.mail.security = "tls";
    n.mail.user = "店主";
    n.mail.password = "p@ss 秘密 \"q\" <x>";
    n.mail.from = "a@example.cn";
    n.mail.to = {"b@example.cn", "c@example.cn"};
    n.mail.ca_file = "ca.pem";
    // A copy, because n refers to the store's own settings and would follow any change Save made
    // to them.
    const NotifySettings saved = n;
    ASSERT_EQ(store->Save(), 0) << store->LastError();
    // Looks for the part of the password that needs no XML escaping. The quotes and angle brackets
    // would be written as entities, so a search for the whole password could miss it standing
    // there in plain text.
    EXPECT_EQ(File().find("秘密"), std::string::npos) << File();

    const auto reread = Reload();
    EXPECT_EQ(reread->notify, saved);
    EXPECT_TRUE(reread->notify_error.empty()) << reread->notify_error;

    // Another user's key: the password does not open, is said, and a save of
    // anything else keeps it as it stood.
    const auto stranger = Reload("other");
    EXPECT_TRUE(stranger->notify.mail.password.empty());
    EXPECT_NE(stranger->notify_error.find("邮件密码无法读取"), std::string::npos) << stranger->notify_error;
    // Changes the notify settings themselves, so the element has to be written anew. The sealed
    // password must be carried over although this store holds an empty one in memory.
    stranger->notify.per_hour = 8;
    ASSERT_EQ(stranger->Save(), 0);
    // The first key opens the password again, which shows that the stranger's save kept the sealed
    // text.
    EXPECT_EQ(Reload()->notify.mail.password, saved.mail.password);
}

TEST_F(NotifySettingsTest, ARefusedElementIsSaidAndKeptUntilReplaced)
{
    // The second string is sought both in the error and in the saved file, so it has to be spelled
    // as the attribute is written, with double quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"<notify quiet_minutes=\"-1\"/>", "quiet_minutes=\"-1\""},
        {"<notify per_hour=\"0\"/>", "per_hour=\"0\""},
        {"<notify per_hour=\"12x\"/>", "per_hour=\"12x\""},
        {"<notify><desktop on=\"yes\"/></notify>", "on=\"yes\""},
        {"<notify><webhook form=\"xml\"/></notify>", "form=\"xml\""},
        {"<notify><webhook url=\"file:///etc/passwd\"/></notify>", "url=\"file:///etc/passwd\""},
        {"<notify><mail security=\"ssl\"/></notify>", "security=\"ssl\""},
        {"<notify><mail security=\"none\"/></notify>", "security=\"none\""},
        {"<notify><mail server=\"http://x\"/></notify>", "server=\"http://x\""},
    };
    for (const auto& [element, said] : cases) {
        SCOPED_TRACE(element);
        auto store = StoreWith(element);
        EXPECT_NE(store->notify_error.find(said), std::string::npos) << store->notify_error;
        // One bad attribute puts the whole element out of force, not just that attribute.
        EXPECT_EQ(store->notify, NotifySettings());
        // A save of the accounts leaves the element alone.
        store->GetSettings(20260001).rescan_interval = 5;
        // The notify settings still equal the defaults here, and that must not count as new
        // settings that replace the refused element.
        ASSERT_EQ(store->Save(), 0);
        EXPECT_NE(File().find(said), std::string::npos);
        // New settings replace it.
        store->notify.quiet_minutes = 10;
        ASSERT_EQ(store->Save(), 0);
        EXPECT_EQ(File().find(said), std::string::npos);
        const auto reread = Reload();
        EXPECT_TRUE(reread->notify_error.empty()) << reread->notify_error;
        EXPECT_EQ(reread->notify.quiet_minutes, 10);
    }
}

TEST(NotifyLists, AddressesSplitOnCommasAndSemicolonsWithoutEmptyPieces)
{
    // The doubled semicolon and the trailing commas leave empty or blank pieces, which are
    // dropped, and the spaces around an address are trimmed, so three addresses remain.
    EXPECT_EQ(SplitList(" a@b.cn, c@d.cn;;e@f.cn ,, "), (std::vector<std::string>{"a@b.cn", "c@d.cn", "e@f.cn"}));
    EXPECT_TRUE(SplitList("").empty());
    EXPECT_TRUE(SplitList(" , ").empty());
    EXPECT_EQ(SplitList("x"), std::vector<std::string>{"x"});
}

} // namespace

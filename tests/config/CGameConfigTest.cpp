/*
 * Checks how CGameConfig reads config.xml, keeps records in memory and writes them back with the
 * password digests sealed by a key file. Most tests write a small document, load it through
 * StoreWith, change the public fields and compare the saved file or a second store loaded from it.
 * Sealed values differ at every save, so whole files are compared only after MaskPasswords. Other
 * tests make a load, the key or one step of the write fail, and check that the old state survives.
 */
#include "config/CGameConfig.h"

#include "tests/support/FailingFileOps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

// Two digests of 32 hex digits that differ in value and in letter case, so a mix-up between saved
// and replaced passwords shows.
constexpr const char* kLegacyDigest = "0123456789abcdef0123456789abcdef";
constexpr const char* kDigest = "FEDCBA9876543210FEDCBA9876543210";

std::string Fixture(const std::string& name)
{
    return ReadFile(std::string(VENDRA_TEST_DIR) + "/" + name);
}

// Replaces every non-empty passwd value by "*" and returns what it replaced.
std::vector<std::string> MaskPasswords(std::string& xml)
{
    std::vector<std::string> values;
    const std::string key = "passwd=\"";
    // The search goes on from just past the last key found, not past its value; replacing the
    // value does not move that position, so no match is skipped when the text shrinks.
    for (size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
        const size_t start = at + key.size();
        const size_t end = xml.find('"', start);
        // Empty values are left alone, so a comparison still tells an account without a password
        // from one with a sealed value.
        if (end > start) {
            values.push_back(xml.substr(start, end - start));
            xml.replace(start, end - start, "*");
        }
    }
    return values;
}

// Gives each test its own folder. The key lies in a subfolder that is not there at first, so a
// save that seals something has to make the folder too, and "key" then shows up in the folder's
// listing.
class CGameConfigTest : public ::testing::Test {
protected:
    std::string ConfigPath() const { return dir_.File("config.xml"); }
    std::string KeyPath() const { return dir_.File("key/password.key"); }

    // A store over a config.xml holding `xml`.
    std::unique_ptr<CGameConfig> StoreWith(const std::string& xml, FileOps& ops = FileOps::System())
    {
        WriteFile(ConfigPath(), xml);
        // The store keeps using `ops` after this returns, so a caller that passes its own must
        // keep it alive as long as the store.
        auto store = std::make_unique<CGameConfig>(ConfigPath(), KeyPath(), ops);
        // An ASSERT cannot be used in a function that returns a value; the test goes on with the
        // store even when the load failed.
        EXPECT_EQ(store->Load(), 0) << store->LastError();
        return store;
    }

    TempDir dir_;
};

struct ItemCase {
    const char* attributes;
    // Holds either a pointer to a member or a lambda that picks one list entry, both widened to 64
    // bits for one comparison.
    std::function<int64_t(const AccountSettings&)> field;
    int64_t expected;
};

TEST_F(CGameConfigTest, ReadsItemsByTheFileRules)
{
    auto shelf = [](int entry) { return [entry](const AccountSettings& s) { return int64_t{s.shelf_type[entry]}; }; };
    auto store = [](int entry) { return [entry](const AccountSettings& s) { return int64_t{s.vendra_shelf[entry]}; }; };
    // A shelf_type list is taken only with exactly 42 entries. These 41 are one short; with ",7"
    // added there are 42 and entry 41 reads 7; with ",0," there are 43 parts, the last one empty,
    // and the defaults of 1 stay.
    const std::string ones41 = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1";
    const std::string zeros41 = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    const std::string shelf41 = "shelf_type=\"" + zeros41 + "\"";
    const std::string shelf42 = "shelf_type=\"" + ones41 + ",7\"";
    const std::string shelf43 = "shelf_type=\"" + zeros41 + ",0,\"";
    // A missing attribute leaves the default, such as 20, while one that is present but has no
    // leading number reads 0. Leading blanks and trailing letters are passed over, and a value too
    // large stops at INT32_MAX. vendra_shelf follows the list rule with six entries: five keep the
    // defaults, and an "x" among six reads 0.
    const ItemCase cases[] = {
        {"", &AccountSettings::rescan_interval, 20},
        {"rescan_interval=\"45\"", &AccountSettings::rescan_interval, 45},
        {"rescan_interval=\"abc\"", &AccountSettings::rescan_interval, 0},
        {"rescan_interval=\" 15min\"", &AccountSettings::rescan_interval, 15},
        {"less_percent=\"-3\"", &AccountSettings::less_percent, -3},
        {"less_percent=\"99999999999\"", &AccountSettings::less_percent, INT32_MAX},
        {"auto_connect=\"0\"", &AccountSettings::auto_connect, 0},
        {"boss_duola=\"\"", &AccountSettings::boss_duola, 0},
        {shelf41.c_str(), shelf(0), 1},
        {shelf42.c_str(), shelf(41), 7},
        {shelf42.c_str(), shelf(40), 1},
        {shelf43.c_str(), shelf(0), 1},
        {"shelf_type=\"\"", shelf(0), 1},
        {"vendra_shelf=\"0,0,0,0,0,5\"", store(5), 5},
        {"vendra_shelf=\"0,0,0,0,0\"", store(0), 1},
        {"vendra_shelf=\"0,x,0,0,0,0\"", store(1), 0},
    };
    for (const ItemCase& c : cases) {
        // The uin is the lowest that counts as an account, since 10000 itself is skipped.
        auto config = StoreWith(std::string("<main><etc><item uin=\"10001\" ") + c.attributes + " /></etc></main>");
        ASSERT_EQ(config->account_settings.count(10001), 1u) << c.attributes;
        EXPECT_EQ(c.field(config->account_settings.at(10001)), c.expected) << c.attributes;
    }
}

TEST_F(CGameConfigTest, ReadsAccountsAndSkipsNumbersThatAreNoAccounts)
{
    // 4294977297 is 4294967296 + 10001, so cut to 32 bits it becomes the account 10001. The items
    // 10000 and 0 make no record.
    auto config = StoreWith("<main><users passwd=\"\"><user id=\"30000\" /><user id=\"abc\" passwd=\"\" />"
                            "<other id=\"40000\" /></users><etc><item uin=\"10000\" /><item uin=\"0\" />"
                            "<item uin=\"4294977297\" rescan_interval=\"9\" /><note uin=\"20000\" /></etc></main>");
    EXPECT_EQ(config->last_uin, 0u) << "users without id";
    EXPECT_EQ(config->last_passwd, "");
    // Every element from the first user (or item) on counts, whatever its name.
    const std::map<uint32_t, std::string> accounts{{0, ""}, {30000, ""}, {40000, ""}};
    // User ids are not filtered as items are: "abc" reads as 0 and is kept under 0.
    EXPECT_EQ(config->saved_accounts, accounts);
    ASSERT_EQ(config->account_settings.size(), 2u);
    EXPECT_EQ(config->account_settings.at(10001).rescan_interval, 9) << "numbers are cut to 32 bits";
    EXPECT_EQ(config->account_settings.at(20000).uin, 20000u);
}

TEST_F(CGameConfigTest, LoadKeepsRecordsTheFileDoesNotMention)
{
    auto config = StoreWith("<main><users id=\"1\" /></main>");
    // These records exist in memory only; the second load must leave 50000 alone because the new
    // file does not name it.
    config->saved_accounts[50000] = kDigest;
    config->GetSettings(50000).rescan_interval = 7;
    config->GetSettings(60000).rescan_interval = 8;
    WriteFile(ConfigPath(), "<main><users id=\"2\"><user id=\"70000\" /></users>"
                            "<etc><item uin=\"60000\" /></etc></main>");
    ASSERT_EQ(config->Load(), 0);
    EXPECT_EQ(config->last_uin, 2u);
    EXPECT_EQ(config->saved_accounts.at(50000), kDigest);
    EXPECT_EQ(config->saved_accounts.count(70000), 1u);
    EXPECT_EQ(config->account_settings.at(50000).rescan_interval, 7);
    // The item names no rescan_interval, so the result is the default 20, not the 8 from memory:
    // records are replaced whole, not merged by attribute.
    EXPECT_EQ(config->account_settings.at(60000).rescan_interval, 20) << "the file's record replaces the one in memory";
}

TEST_F(CGameConfigTest, ReadsHowLongTheHistoryKeepsRounds)
{
    EXPECT_EQ(StoreWith("<main />")->history_keep_days, 0) << "for ever";
    EXPECT_EQ(StoreWith("<main><history keep_rounds_days=\"30\" /></main>")->history_keep_days, 30);
}

TEST_F(CGameConfigTest, AFailedLoadChangesNothing)
{
    auto config = StoreWith("<main><users id=\"123456\" /><endpoints world=\"embedded\" />"
                            "<history keep_rounds_days=\"90\" /></main>");
    // Several of these hold a good users element next to the bad part. The number 9 must not get
    // through, so a load may change the store only after the whole document has been accepted.
    const char* broken[] = {"", "<main><users id=\"1\"></main>", "\xEF\xBB\xBF", "<main><endpoints><login>a b</login>"
                                                                                  "</endpoints><users id=\"9\" /></main>",
                            "<main><history keep_rounds_days=\"a week\" /><users id=\"9\" /></main>",
                            "<main><history keep_rounds_days=\"-1\" /><users id=\"9\" /></main>"};
    for (const char* xml : broken) {
        EXPECT_EQ(config->LoadBytes(xml), -1) << xml;
        EXPECT_FALSE(config->LastError().empty());
        EXPECT_EQ(config->last_uin, 123456u);
        EXPECT_TRUE(config->endpoints.embedded_world);
        EXPECT_EQ(config->history_keep_days, 90);
    }
    EXPECT_EQ(CGameConfig(dir_.File("missing.xml"), KeyPath()).Load(), -1);

    // The document of the last good load is still the one saved.
    ASSERT_EQ(config->Save(), 0);
    // The failed loads must not replace the document that Save builds on, or this element would be
    // lost from the file.
    EXPECT_NE(ReadFile(ConfigPath()).find("<endpoints world=\"embedded\" />"), std::string::npos);
}

TEST_F(CGameConfigTest, GetSettingsMakesADefaultRecordOnce)
{
    CGameConfig config(ConfigPath(), KeyPath());
    AccountSettings& made = config.GetSettings(123456);
    AccountSettings expected;
    expected.uin = 123456;
    EXPECT_EQ(made, expected);
    made.rescan_interval = 5;
    // The same address shows that a second call finds the record instead of making another, so a
    // change made through the first reference is seen.
    EXPECT_EQ(&config.GetSettings(123456), &made);
    EXPECT_EQ(config.GetSettings(123456).rescan_interval, 5);
}

TEST_F(CGameConfigTest, SaveRewritesUsersAndEtcAndKeepsEverythingElse)
{
    auto config = StoreWith(Fixture("before_save.xml"));
    EXPECT_EQ(config->last_passwd, kLegacyDigest) << "an older file's digest logs in as it stands";
    EXPECT_EQ(config->account_settings.at(123456).auto_connect, 0);
    ASSERT_EQ(config->Save(), 0) << config->LastError();

    std::string saved = ReadFile(ConfigPath());
    // The sealed values are taken out first, since the fixture can only hold "*" in their place.
    const std::vector<std::string> sealed = MaskPasswords(saved);
    EXPECT_EQ(saved, Fixture("after_save.xml"));
    ASSERT_EQ(sealed.size(), 2u);
    // Opens the key file that the save above made, to prove that the values written can be read
    // back with it.
    ProtectedValue key(KeyPath());
    for (const std::string& value : sealed) {
        EXPECT_FALSE(ProtectedValue::IsPlainDigest(value)) << value;
        EXPECT_EQ(key.Unprotect(value), kLegacyDigest);
    }

    // What was saved loads back to the same store, auto_connect back at 1.
    CGameConfig reread(ConfigPath(), KeyPath());
    ASSERT_EQ(reread.Load(), 0);
    EXPECT_EQ(reread.last_passwd, kLegacyDigest);
    EXPECT_EQ(reread.saved_accounts, config->saved_accounts);
    // The loaded file had set this to 0 and the save did not carry it over; without this line the
    // records would differ in that one field.
    config->account_settings.at(123456).auto_connect = 1;
    EXPECT_EQ(reread.account_settings, config->account_settings);
}

TEST_F(CGameConfigTest, TwoSavesDifferOnlyInTheProtectedValues)
{
    auto config = StoreWith("<?xml version=\"1.0\" ?><main><users id=\"0\" /><extra a=\"1\" /></main>");
    config->last_uin = 123456;
    config->last_passwd = kDigest;
    // One digest is stored twice, as the last password and for 123456, while 234567 has none. That
    // makes two sealed values in the file and one that stays empty.
    config->saved_accounts = {{123456, kDigest}, {234567, ""}};
    config->GetSettings(123456).first_time = 0;
    ASSERT_EQ(config->Save(), 0);
    std::string first = ReadFile(ConfigPath());
    ASSERT_EQ(config->Save(), 0);
    std::string second = ReadFile(ConfigPath());

    // Sealing the same digest again gives different text, so the files differ until the values are
    // masked.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(0, 3), "<?x") << "no byte-order mark when the loaded file had none";
    EXPECT_NE(first.find("<extra a=\"1\" />\r\n    <etc>\r\n"), std::string::npos) << "etc is made at the end";
    const auto firstValues = MaskPasswords(first);
    const auto secondValues = MaskPasswords(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstValues.size(), 2u);
    EXPECT_EQ(first.find(kDigest), std::string::npos);
}

TEST_F(CGameConfigTest, ValuesThatDoNotOpenAreSaidAndKeptUntilReplaced)
{
    auto config = StoreWith("<main><users id=\"0\" /></main>");
    config->last_uin = 123456;
    config->last_passwd = kDigest;
    // The accounts take different paths below: 123456 is kept, 234567 gets a new password, 345678
    // is removed and 456789 never had one.
    config->saved_accounts = {{123456, kDigest}, {234567, kDigest}, {345678, kDigest}, {456789, ""}};
    ASSERT_EQ(config->Save(), 0);
    const std::string sealed = ReadFile(ConfigPath());

    // Another user's key (or a lost one): the values read empty and are said.
    const std::string otherKey = dir_.File("other/password.key");
    // Neither this key nor its folder exists yet, which is why the reason below names the folder
    // and not a wrong key.
    CGameConfig elsewhere(ConfigPath(), otherKey);
    ASSERT_EQ(elsewhere.Load(), 0);
    EXPECT_EQ(elsewhere.last_uin, 123456u);
    EXPECT_EQ(elsewhere.last_passwd, "");
    EXPECT_EQ(elsewhere.saved_accounts.at(123456), "");
    EXPECT_EQ(elsewhere.UnreadablePassword(123456), dir_.File("other") + ": No such file or directory");
    EXPECT_EQ(elsewhere.UnreadablePassword(456789), "") << "nothing was saved for it";
    EXPECT_EQ(elsewhere.UnreadablePassword(999999), "");

    // A save keeps every one of them as it stood.
    ASSERT_EQ(elsewhere.Save(), 0);
    // The values read as empty in memory, yet the file is the same byte for byte: text that could
    // not be opened is written back as it was, not as an empty password.
    EXPECT_EQ(ReadFile(ConfigPath()), sealed);

    // A new password replaces one, a removal drops another.
    elsewhere.saved_accounts[234567] = kLegacyDigest;
    elsewhere.saved_accounts.erase(345678);
    // From here on the file holds values under two keys: 234567 under the other key, the last
    // password and 123456 still under the first.
    ASSERT_EQ(elsewhere.Save(), 0);
    EXPECT_EQ(elsewhere.UnreadablePassword(234567), "");

    CGameConfig mine(ConfigPath(), KeyPath());
    ASSERT_EQ(mine.Load(), 0);
    EXPECT_EQ(mine.last_passwd, kDigest) << "kept values still open with the key that sealed them";
    EXPECT_EQ(mine.saved_accounts.at(123456), kDigest);
    // The new password was sealed with the other key, so now it is this store that cannot open it.
    EXPECT_EQ(mine.saved_accounts.at(234567), "");
    EXPECT_EQ(mine.saved_accounts.count(345678), 0u);
    CGameConfig theirs(ConfigPath(), otherKey);
    ASSERT_EQ(theirs.Load(), 0);
    EXPECT_EQ(theirs.saved_accounts.at(234567), kLegacyDigest);
    // The other key exists by now, so the reason changes from a missing folder to a value sealed
    // with a different key.
    EXPECT_NE(theirs.UnreadablePassword(123456).find("sealed with another key"), std::string::npos)
        << theirs.UnreadablePassword(123456);
}

TEST_F(CGameConfigTest, SaveWithoutUsersOrWithoutAKeyWritesNothing)
{
    const std::string noUsers = "<main><etc /></main>";
    auto config = StoreWith(noUsers);
    // Gives the save something to write, so that the refusal comes from the missing users element
    // alone.
    config->GetSettings(123456);
    EXPECT_EQ(config->Save(), -1);
    EXPECT_EQ(ReadFile(ConfigPath()), noUsers);
    EXPECT_EQ(CGameConfig(ConfigPath(), KeyPath()).Save(), -1) << "nothing loaded";

    const std::string users = "<main><users id=\"1\" /></main>";
    // A plain file where the key's path needs a folder: no folder can be made below it, and so no
    // key either.
    WriteFile(dir_.File("blocked"), "");
    WriteFile(ConfigPath(), users);
    CGameConfig keyless(ConfigPath(), dir_.File("blocked/kestrune/password.key"));
    // Loading still works without a key, because this file holds no sealed value; only the digest
    // set next needs one.
    ASSERT_EQ(keyless.Load(), 0);
    keyless.last_passwd = kDigest;
    EXPECT_EQ(keyless.Save(), -1) << "a digest is never written in the clear";
    EXPECT_EQ(ReadFile(ConfigPath()), users);
}

TEST_F(CGameConfigTest, AFailedSaveLeavesTheOldFileWholeAndIsToldOnce)
{
    using Step = FailingFileOps::Step;
    // The three steps follow the order of a write: the new content, its sync to disk, and the
    // rename over the old file. A failure at any of them must leave the old file readable.
    const struct {
        Step step;
        const char* reason;
    } cases[] = {
        {Step::Write, "No space left on device"},
        {Step::Sync, "Input/output error"},
        {Step::Rename, "Permission denied"},
    };
    for (const auto& [step, reason] : cases) {
        SCOPED_TRACE(reason);
        const std::string before = Fixture("before_save.xml");
        FailingFileOps ops(step);
        // Writes the fixture again, so what the successful save of the round before left behind
        // does not matter.
        auto config = StoreWith(before, ops);
        config->GetSettings(99999).rescan_interval = 1;
        EXPECT_EQ(config->Save(), -1);
        EXPECT_EQ(ReadFile(ConfigPath()), before);
        // The key was made before the write failed and stays; an unfinished copy of config.xml
        // does not.
        EXPECT_EQ(dir_.Names(), (std::set<std::string>{"config.xml", "key"}));
        EXPECT_EQ(config->TakeSaveFailure(), ConfigPath() + ": cannot be written: " + reason);
        EXPECT_EQ(config->TakeSaveFailure(), "") << "told once";
        EXPECT_EQ(config->Save(), -1);
        EXPECT_EQ(config->TakeSaveFailure(), "") << "a failure that goes on is not told again";

        // The store uses this same object, so changing the step here changes how its next save
        // goes.
        ops.failing = Step::None;
        EXPECT_EQ(config->Save(), 0);
        // A success leaves nothing to tell, and it also makes the next failure count as a new one.
        EXPECT_EQ(config->TakeSaveFailure(), "");
        ops.failing = step;
        EXPECT_EQ(config->Save(), -1);
        EXPECT_NE(config->TakeSaveFailure(), "") << "a success in between: the next failure is told";
    }
}

TEST_F(CGameConfigTest, TheSavedFileIsPrivateAndALinkInItsPlaceIsNotFollowed)
{
    const std::string victim = dir_.File("victim.xml");
    const std::string shipped = "<main><users id=\"0\" /></main>";
    WriteFile(victim, shipped);
    ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
    // The link is followed for reading, so the load below gets the shipped text; only the save
    // puts a file of its own in the link's place.
    ASSERT_EQ(::symlink(victim.c_str(), ConfigPath().c_str()), 0);
    CGameConfig config(ConfigPath(), KeyPath());
    ASSERT_EQ(config.Load(), 0);
    // With a digest set, the saved file holds a sealed value, the reason its mode is narrower than
    // the shipped file's 0644.
    config.last_passwd = kDigest;
    ASSERT_EQ(config.Save(), 0) << config.LastError();
    EXPECT_EQ(ReadFile(victim), shipped);
    struct stat st {};
    // lstat looks at the path itself; stat would report a regular file even if the link were still
    // there.
    ASSERT_EQ(::lstat(ConfigPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the protected password values";
}

} // namespace

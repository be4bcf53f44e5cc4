// The accounts list's kept texts are the bytes that one JsonCpp tree of the
// whole list is written as: with one tree reused from account to account,
// and with many accounts written at once, shared out among threads.

#include "service/AccountsText.h"
#include "tests/service/ServiceFolder.h"

#include <gtest/gtest.h>

namespace {

AccountShown Scanning()
{
    AccountShown shown;
    shown.uin = 20260001;
    shown.state = "scanning";
    shown.status = "正在扫描 \"超市\\一号\"";
    shown.stats = {"金币 +120", "经验 +8", "迎客 3 次", "口碑 +2"};
    shown.log = {7, {"第一行\t制表", "控制\x01字符"}, 8};
    shown.today.rounds = 2;
    shown.today.totals.goldWelcome = 120;
    AccountTotals totals;
    totals.rounds[0] = 3;
    totals.gold = -5;
    totals.welcomesPerfect = 1;
    shown.totals = totals;
    return shown;
}

TEST(AccountJsonTest, AReusedTreeWritesWhatAFreshTreeWrites)
{
    // Each differs from the one before where a reused tree could keep what
    // it held: the totals, the log lines, the texts.
    AccountShown failing;
    failing.uin = 20260004;
    failing.state = "failing";
    failing.status = "登录失败：需要输入验证码，请在控制台登录";
    AccountShown fewer = Scanning();
    fewer.log = {8, {"一行"}, 8};
    const AccountShown cases[] = {Scanning(), failing, Scanning(), fewer};
    Json::Value tree;
    JsonWriter writer;
    for (const AccountShown& shown : cases) {
        FillAccountJson(shown, tree);
        EXPECT_EQ(writer.Text(tree), JsonText(AccountJson(shown))) << shown.uin;
    }
}

TEST(AccountJsonTest, AnAccountIsWrittenAsClientsHaveReadIt)
{
    EXPECT_EQ(JsonText(AccountJson(Scanning())),
              R"({"log":{"first":7,"last":8,"lines":["第一行\t制表","控制\u0001字符"]},"state":"scanning",)"
              R"("stats":{"exp":"经验 +8","gold":"金币 +120","praise":"口碑 +2","welcome":"迎客 3 次"},)"
              R"("status":"正在扫描 \"超市\\一号\"","today":{"exp":0,"gold":120,"praise":0,"rounds":2},)"
              R"("totals":{"exp":0,"gold":-5,"praise":0,"reconnections":0,"rounds":3,"welcomes_imperfect":0,)"
              R"("welcomes_perfect":1},"uin":20260001})");
}

using AccountsTextTest = ServiceFolder;

// The list as a tree of every account's JSON would be written.
std::string WholeTree(const ServiceAccounts& accounts, const AccountsPage& page)
{
    Json::Value whole;
    whole["accounts"] = Json::Value(Json::arrayValue);
    auto it = accounts.All().upper_bound(page.after);
    for (size_t n = 0; it != accounts.All().end() && n < page.count; ++it, ++n)
        whole["accounts"].append(AccountJson(ShownOf(it->second, 0, {})));
    const Json::Value rest = AccountsListRest(accounts, it != accounts.All().end());
    for (const std::string& name : rest.getMemberNames())
        whole[name] = rest[name];
    return JsonText(whole);
}

TEST_F(AccountsTextTest, ManyAccountsAtOnceAreTheWholeTreesBytes)
{
    // Numbers the world has no account for: each fails its login and is
    // listed with its status, enough of them to be shared out among threads.
    constexpr uint32_t kFirst = 30000001;
    constexpr uint32_t kCount = 1500;
    for (uint32_t uin = kFirst; uin < kFirst + kCount; ++uin) {
        config_->saved_accounts[uin] = "not-a-digest";
        config_->GetSettings(uin).start_with_service = 1;
    }
    accounts_->Apply();
    ASSERT_EQ(accounts_->All().size(), kCount);

    AccountsText text;
    const std::string first = text.Write(*accounts_, 0, {}, {});
    EXPECT_EQ(first, WholeTree(*accounts_, {}));
    EXPECT_EQ(text.Write(*accounts_, 0, {}, {}), first) << "the kept texts";
    const AccountsPage page{kFirst + 100, 1200};
    EXPECT_EQ(text.Write(*accounts_, 0, {}, page), WholeTree(*accounts_, page));
}

} // namespace

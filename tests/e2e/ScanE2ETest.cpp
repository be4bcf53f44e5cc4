// Three accounts of 1, 3 and 6 stores scan against the world for two whole
// rounds each, and the world judges what they did.

#include "E2EFixture.h"

#include "world/WorldAccount.h"

#include <algorithm>

namespace {

enum Command { kMceBuyGood = 1033, kMceHelpFriendFake = 1052, kMceInit = 1056, kMceSetGood = 1079 };

int StartingWith(Player& player, const std::string& prefix)
{
    const std::vector<std::string> lines = player.panel.Lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

class ScanE2E : public E2EFixture {};

TEST_F(ScanE2E, ThreeAccountsCompleteTwoRoundsJudgedByTheWorld)
{
    // More friends than the daily help limit needs.
    AddFriends(12);
    const std::vector<std::pair<uint32_t, int>> accounts{{10001, 1}, {10003, 3}, {10006, 6}};
    for (const auto& [uin, stores] : accounts)
        AddPlayer(uin, stores);
    StartEngines();
    const std::string roundEnd = RoundEnd();
    for (size_t i = 0; i < players.size(); ++i) {
        Player& p = *players[i];
        const int stores = accounts[i].second;
        SCOPED_TRACE(p.uin);
        ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 2; }, std::chrono::seconds(50)));
        const world::AccountFigures f = world->Counts().Of(p.uin);
        EXPECT_EQ(f.violations, 0);
        EXPECT_EQ(f.imperfectWelcomes, 0);
        EXPECT_GE(f.perfectWelcomes, stores);
        EXPECT_GE(f.Requests(kMceBuyGood), 1);
        EXPECT_GE(f.Requests(kMceSetGood), stores);
        EXPECT_EQ(f.Requests(kMceHelpFriendFake), world::kDailyHelpLimit);
        EXPECT_GE(f.Requests(kMceInit), 2) << "the second round reloads on a new connection";
        EXPECT_GE(StartingWith(p, "正在切换到【"), stores - 1);
        EXPECT_GE(StartingWith(p, "【升级货架】成功！"), 1);
        EXPECT_GE(p.panel.Count("【迎接大亨】完成！完美迎宾！"), 1);
        EXPECT_EQ(p.panel.Count("等待超时，正在重新加载..."), 0);
        EXPECT_TRUE(InOrder(p, {"获取登录信息成功", "与服务器通信正常", "连接服务器成功！", "更新用户信息成功！",
                                "加载场景信息成功！", "开始迎客！", "【迎宾】完成！完美迎宾！",
                                roundEnd,
                                // The next session follows the pause, or earlier when
                                // new customers arrive meanwhile (without a line of its own).
                                "获取登录信息成功", "与服务器通信正常", roundEnd}));
    }
}

} // namespace

// Three accounts go the whole road against the embedded world: password
// (one through a captcha), session keys from the Qzone services, the game
// connection and a round, the next session's keys, then the keep-alive once
// 300 s have passed.

#include "RoadFixture.h"

namespace {

class RoadTest : public RoadFixture {};

TEST_F(RoadTest, ThreeAccountsFromPasswordToARoundAndTheKeepAlive)
{
    const struct {
        uint32_t uin;
        const char* password;
    } accounts[] = {{20260001, "demo0001"}, {20260003, "超市2026"}, {20260004, "demo0004"} /* needs a captcha */};
    for (const auto& a : accounts) {
        CWebLogin login(endpoints, config);
        const LoginReport report = LogIn(login, a.uin, a.password);
        ASSERT_EQ(report.result, 0) << a.uin << ": " << report.message;
        ASSERT_EQ(login.Uin(), a.uin);
        ASSERT_EQ(login.Skey(), world.Web().Sessions().LoginKey(a.uin));
        AddRoadPlayer(a.uin, login.Skey(), endpoints);
    }
    StartEngines();

    for (auto& p : players) {
        SCOPED_TRACE(p->uin);
        // The next session fetches its keys anew, through the web again.
        ASSERT_TRUE(WaitFor([&] { return RoundsEnded(*p) >= 1 && p->panel.Count("连接服务器成功！") >= 2; },
                            std::chrono::seconds(50)));
        EXPECT_TRUE(InOrder(*p, {"获取登录信息成功", "与服务器通信正常", "连接服务器成功！", "更新用户信息成功！",
                                 "开始迎客！", RoundEnd(), "获取登录信息成功", "与服务器通信正常", "连接服务器成功！"}));
        const GameKeys keys = p->runner->Keys();
        for (const std::string* key : {&keys.openid, &keys.openkey, &keys.pfkey, &keys.secret})
            EXPECT_FALSE(key->empty());
        EXPECT_EQ(keys.uid, std::to_string(p->uin)) << "the uid the world's game knows the account by";
    }
    // A paused engine keeps its connection, and so the keep-alive's count of time.
    for (auto& p : players) {
        SCOPED_TRACE(p->uin);
        ASSERT_TRUE(WaitFor([&] {
            if (p->runner->RunState() == EngineRunState::Running)
                p->runner->ToggleScan(); // pause
            return world.Web().Sessions().KeepAlives(p->uin) >= 1;
        }));
        EXPECT_GE(clock.SteadyMs() - p->panel.TimeOf("与服务器通信正常"), 300'000);
        EXPECT_TRUE(NoViolations(p->uin));
    }
}

} // namespace

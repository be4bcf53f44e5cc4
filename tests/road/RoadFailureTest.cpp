// Where the road breaks off: every refused login with the texts the login
// dialog shows, and every failed session key request with the lines the
// account's log shows before its scan ends.

#include "RoadFixture.h"

#include "login/CSessionKeys.h"
#include "net/HttpMulti.h"
#include "login/LoginHash.h"
#include "world/web/QzoneServer.h"

#include <functional>
#include <memory>

namespace {

constexpr char kLoginFailed[] = "登录失败";
constexpr char kKeysFailed[] = "获取登录信息失败！请重新点开始扫描再试！";
constexpr char kRequestFailed[] = "网络超时，服务器未返回数据！";

class RoadFailureTest : public RoadFixture {};

TEST_F(RoadFailureTest, RefusedLoginsReportTheDialogsTexts)
{
    const struct {
        const char* name;
        uint32_t uin;
        std::string password, misread;
        std::function<void(Endpoints&)> outage;
        bool captchaShown; // by the first check
        LoginReport expected;
    } cases[] = {
        {"wrong password", 20260001, "demo0002", {}, {}, false,
         {kLoginRefused, kLoginFailed, "您输入的帐号或密码不正确!", false}},
        {"wrong verify code", 20260004, "demo0004", "0", {}, true,
         {kLoginRefused, kLoginFailed, "您输入的验证码有误!", true}},
        {"throttled", 20260007, "demo0007", {}, {}, false,
         {kLoginRefused, kLoginFailed,
          "网络连接异常！如果您登录了多个Q号，可能会被tx做此限制，可等待半个小时左右，再尝试登录！", false}},
        {"mibao_vry", 20260005, "demo0005", {}, {}, false,
         {kLoginRefused, kLoginFailed, "辅助器暂不支持“密保卡”登录！请取消该号码的密保卡或者手机绑定后再试！",
          false}},
        {"abnormal_index", 20260006, "demo0006", {}, {}, false,
         {kLoginRefused, kLoginFailed, "号码异常，请登录网页修改密码后再试。", false}},
        // A captcha is shown instead, but without the number's bytes from a
        // check no hash can match.
        {"check server down", 20260001, "demo0001", {}, [](Endpoints& e) { e.check = ClosedEndpoint(); }, true,
         {kLoginRefused, kLoginFailed, "您输入的帐号或密码不正确!", true}},
        {"login server down", 20260001, "demo0001", {}, [](Endpoints& e) { e.login = ClosedEndpoint(); }, false,
         {kLoginRequestFailed, "温馨提示", "网络请求失败，请重试！", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Endpoints via = endpoints;
        if (c.outage)
            c.outage(via);
        CWebLogin login(via, config);
        const bool captchaShown = login.CheckAccount(c.uin) != 0;
        EXPECT_EQ(captchaShown, c.captchaShown);
        const LoginReport report = login.Login(
            {std::to_string(c.uin), c.password, VerifyCodeBox(login, c.uin, captchaShown, c.misread), false, false});
        EXPECT_EQ(report.result, c.expected.result);
        EXPECT_EQ(report.caption, c.expected.caption);
        EXPECT_EQ(report.message, c.expected.message);
        EXPECT_EQ(report.captcha_needed, c.expected.captcha_needed);
        EXPECT_TRUE(login.Skey().empty());
        EXPECT_FALSE(config.saved_accounts.contains(c.uin)) << "only a success is remembered";
        EXPECT_TRUE(NoViolations(c.uin));
    }
}

TEST_F(RoadFailureTest, AfterARefusedLoginTheDialogsNextTrySucceeds)
{
    // The dialog keeps its login for the next try, with what the check
    // after the refusal handed out.
    const struct {
        uint32_t uin;
        std::string password, wrongPassword, misread;
    } cases[] = {{20260001, "demo0001", "demo0002", {}}, {20260004, "demo0004", "demo0004", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uin);
        CWebLogin login(endpoints, config);
        const LoginReport refused = LogIn(login, c.uin, c.wrongPassword, c.misread);
        ASSERT_EQ(refused.result, kLoginRefused);
        const std::string code = VerifyCodeBox(login, c.uin, refused.captcha_needed);
        const LoginReport report = login.Login({std::to_string(c.uin), c.password, code, true, false});
        EXPECT_EQ(report.result, 0) << report.message;
        EXPECT_EQ(login.Skey(), world.Web().Sessions().LoginKey(c.uin));
        EXPECT_EQ(config.saved_accounts[c.uin], Md5UpperHex(c.password));
        EXPECT_TRUE(NoViolations(c.uin));
    }
}

TEST_F(RoadFailureTest, FailedKeyRequestsEndTheScanWithTheirLines)
{
    const struct {
        const char* name;
        uint32_t uin;
        const char* password;
        QzoneFaults faults;
        bool pageHostDown;
        std::vector<std::string> log;
    } cases[] = {
        {"frame refused", 20260001, "demo0001", {-5, false}, false, {kKeysFailed, "扫描结束!"}},
        {"page without flashvars", 20260002, "demo0002", {0, true}, false, {"获取key失败。", kKeysFailed, "扫描结束!"}},
        {"game page host down", 20260003, "超市2026", {}, true, {kRequestFailed, kKeysFailed, "扫描结束!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWebLogin login(endpoints, config);
        ASSERT_EQ(LogIn(login, c.uin, c.password).result, 0);
        world.Web().Qzone().SetFaults(c.uin, c.faults);
        Endpoints via = endpoints;
        if (c.pageHostDown)
            via.game_app = ClosedEndpoint();
        Player& p = AddRoadPlayer(c.uin, login.Skey(), via);
        p.runner->ToggleScan();
        ASSERT_TRUE(WaitFor([&] { return p.panel.Caption() == "开始扫描"; }));
        EXPECT_EQ(p.panel.Lines(), c.log);
        EXPECT_EQ(p.panel.Status(), "扫描结束");
        EXPECT_EQ(p.runner->RunState(), EngineRunState::Stopped);
        EXPECT_TRUE(NoViolations(c.uin));
    }
}

// The lines of a key source that the test made go to the account's log, as
// those of the runner's own key source do.
class RunnerLog final : public IAccountPanel {
public:
    explicit RunnerLog(Player& player) : player_(player) {}
    void AppendLog(const std::string& text) override { player_.runner->AppendLog(text); }
    void SetStatus(const std::string&) override {}
    void ShowStats(const WelcomeStats&) override {}
    void OnConnectionLost() override {}
    void ToggleScan() override {}
    void OnScanEnded() override {}
    void OnLoginExpired() override {}
    void ShowFirstUseSettings(AccountSettings&) override {}

private:
    Player& player_;
};

// The frame service answers one byte a second. Each key request ends at its
// bound (seconds here, so that the test is quick) with the time-out line,
// nothing hangs, and the reconnection retries until the service is sound.
class TrickleRoadTest : public RoadFixture {
protected:
    LogChannel keysLog;
    // The program's way: the key requests run on a driver, no thread held.
    HttpMulti driver;
    std::unique_ptr<CSessionKeys> keys; // outlives the players, which TearDown ends
    std::unique_ptr<RunnerLog> runnerLog;
};

TEST_F(TrickleRoadTest, AKeyRequestThatTricklesEndsAtItsBoundAndTheReconnectionRetries)
{
    constexpr uint32_t kUin = 20260001;
    CWebLogin login(endpoints, config);
    ASSERT_EQ(LogIn(login, kUin, "demo0001").result, 0);
    keys = std::make_unique<CSessionKeys>(endpoints, keysLog, &driver);
    const HttpLimits bound{2, 30, 3, 64 * 1024};
    keys->SetLimits(bound, bound);
    workDir = dir.File("");
    Player& p = NewPlayer(kUin);
    BindEngine(p, login.Skey(), endpoints, world.Data(), keys.get());
    runnerLog = std::make_unique<RunnerLog>(p);
    keysLog.SetPanel(runnerLog.get());
    p.runner->ToggleScan();
    ASSERT_TRUE(WaitFor([&] { return p.panel.Count("连接服务器成功！") == 1; }));
    // The line breaks at the next packet; the reconnection meets the trickle.
    world.Web().Qzone().SetFaults(kUin, {.trickle = true});
    world.Game().Faults().Set(kUin, {.dropAfterPackets = 1, .oneConnection = true});
    ASSERT_TRUE(WaitFor([&] { return p.panel.Count("重新连接失败，10秒后第2次重试...") == 1; }));
    world.Web().Qzone().SetFaults(kUin, {});
    ASSERT_TRUE(WaitFor([&] { return RoundsEnded(p) >= 1; }));

    EXPECT_TRUE(InOrder(p, {"连接服务器成功！", "准备重新连接服务器...", kRequestFailed, "重新连接失败，5秒后第1次重试...",
                            kRequestFailed, "重新连接失败，10秒后第2次重试...", "获取登录信息成功",
                            "与服务器通信正常", "连接服务器成功！", RoundEnd()}));
    EXPECT_EQ(p.panel.Count(kKeysFailed), 0);
    EXPECT_TRUE(p.runner->ScanRunning());
    EXPECT_TRUE(NoViolations(kUin));
    ExpectNothingLost(p);
}

} // namespace

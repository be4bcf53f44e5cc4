// The events of an account, produced against the embedded world (its game
// server and its QQ login and Qzone services on loopback, a fast clock):
// a login that ages out, a connection lost without reconnection, the pause
// after the welcomes the settings allow, a captcha asked for at login. Each
// reaches the channels chosen for its kind and no other, once however often
// it recurs within the quiet period, naming the account and its player;
// and no message sent holds the password, the login key or a game key.

#include "app/HeadlessLogin.h"
#include "config/CGameConfig.h"
#include "logic/CAccountRunner.h"
#include "notify/CNotifier.h"
#include "notify/MailChannel.h"
#include "notify/WebhookChannel.h"
#include "startup/StartupData.h"
#include "world/EmbeddedWorld.h"
#include "world/Faults.h"

#include "../support/PollUntil.h"
#include "../support/RecordingView.h"
#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <deque>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecordingChannel final : public INoticeChannel {
public:
    int Send(const Notice& notice, std::string&) override
    {
        std::lock_guard guard(lock_);
        sent_.push_back(notice);
        return 0;
    }
    std::vector<Notice> Sent() const
    {
        std::lock_guard guard(lock_);
        return sent_;
    }
    int CountOf(NoticeKind kind, uint32_t uin) const
    {
        int count = 0;
        for (const Notice& notice : Sent())
            count += notice.kind == kind && notice.uin == uin ? 1 : 0;
        return count;
    }

private:
    mutable std::mutex lock_;
    std::vector<Notice> sent_;
};

struct Account {
    Account(uint32_t number, const IClock* clock) : uin(number), view(clock) {}
    uint32_t uin;
    std::string skey;
    RecordingView view;
    std::unique_ptr<CAccountRunner> runner;
};

class AccountNoticesWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(VENDRA_SOURCE_DIR "/data/xml", folder_.File("xml"), fs::copy_options::recursive);
        fs::copy(VENDRA_SOURCE_DIR "/data/config.xml", folder_.File("config.xml"));
        fs::copy(VENDRA_SOURCE_DIR "/world/world.json", folder_.File("world.json"));
        fs::copy(VENDRA_SOURCE_DIR "/world/web/accounts.json", folder_.File("accounts.json"));
        previous_ = fs::current_path();
        fs::current_path(folder_.File(""));
        config_ = std::make_unique<CGameConfig>(folder_.File("config.xml"), folder_.File("key"));
        startup_ = std::make_unique<StartupData>(*config_);
        std::string error;
        ASSERT_EQ(startup_->Load({100.0}, error), 0) << error;
        context_ = startup_->Accounts();
        // A day of quiet: each event is told once in this test however often it recurs.
        notifier_ = std::make_unique<CNotifier>(*context_.scheduler, *context_.clock, 24 * 3'600'000LL);
        notifier_->AddChannel(Wrap(desktop_), {NoticeKind::LoginExpired, NoticeKind::ConnectionLost,
                                               NoticeKind::PausedForWelcomes, NoticeKind::CaptchaNeeded});
        notifier_->AddChannel(Wrap(mail_), {NoticeKind::LoginExpired});
        context_.notices = notifier_.get();
    }
    void TearDown() override
    {
        for (Account& account : accounts_)
            if (account.runner)
                account.runner->RequestStop();
        accounts_.clear();
        notifier_.reset();
        startup_.reset();
        fs::current_path(previous_);
    }

    // The channel stays the test's to read; the notifier's queue holds a forwarder.
    static std::unique_ptr<INoticeChannel> Wrap(RecordingChannel& channel)
    {
        struct Forward final : INoticeChannel {
            explicit Forward(RecordingChannel& c) : to(c) {}
            int Send(const Notice& notice, std::string& error) override { return to.Send(notice, error); }
            RecordingChannel& to;
        };
        return std::make_unique<Forward>(channel);
    }

    Account& Play(uint32_t uin, const char* password, void (*adjust)(AccountSettings&) = nullptr)
    {
        Account& account = accounts_.emplace_back(uin, context_.clock);
        const HeadlessLoginResult login =
            LogInHeadless(startup_->EndpointsInForce(), *config_, uin, password, false, context_.notices);
        EXPECT_EQ(login.result, 0) << login.error;
        account.skey = login.skey;
        AccountSettings settings = config_->GetSettings(uin);
        settings.first_time = 0;
        settings.rescan_interval = 1;
        if (adjust != nullptr)
            adjust(settings);
        account.runner = std::make_unique<CAccountRunner>(context_, uin, login.skey, settings, account.view);
        account.runner->ToggleScan();
        return account;
    }

    world::EmbeddedWorld& World() { return *startup_->EmbeddedWorldInstance(); }

    // Every message the channels sent, as each channel would write it.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        MailChannel::Settings mail{"smtp://127.0.0.1:1", true, "user", "mail-secret", "a@b.cn", {"c@d.cn"}, {}};
        for (const RecordingChannel* channel : {&desktop_, &mail_})
            for (const Notice& notice : channel->Sent()) {
                messages.push_back(NoticeLine(notice));
                messages.push_back(WebhookChannel::JsonBody(notice));
                messages.push_back(MailChannel::Message(mail, notice));
            }
        return messages;
    }

    TempDir folder_;
    fs::path previous_;
    std::unique_ptr<CGameConfig> config_;
    std::unique_ptr<StartupData> startup_;
    AccountContext context_;
    RecordingChannel desktop_;
    RecordingChannel mail_;
    std::unique_ptr<CNotifier> notifier_;
    std::deque<Account> accounts_;
};

TEST_F(AccountNoticesWorldTest, EachEventReachesItsChannelsOncePerQuietPeriodAndNoSecretWithIt)
{
    constexpr uint32_t kExpiring = 20260001;
    constexpr uint32_t kDropped = 20260002;
    constexpr uint32_t kPausing = 20260003;
    Account& expiring = Play(kExpiring, "demo0001");
    Account& dropped = Play(kDropped, "demo0002", [](AccountSettings& s) { s.auto_connect = 0; });
    // No imperfect welcome allowed before the pause: the first welcome's end pauses.
    Account& pausing = Play(kPausing, "超市2026", [](AccountSettings& s) { s.bad_group_buy_pause = 0; });
    // Each has its player's information, so that its notices can name the player.
    for (Account* account : {&expiring, &dropped, &pausing})
        ASSERT_TRUE(PollUntil([&] { return account->view.Count("更新用户信息成功！") > 0; }, 60s))
            << ::testing::PrintToString(account->view.Lines());

    // The line drops; without auto_connect the account stays off.
    World().Game().Faults().Set(kDropped, {.dropAfterPackets = 1, .oneConnection = true});
    // The login ages out: told at the next key fetch, again after a new login.
    World().Web().Sessions().ExpireLogin(kExpiring);
    ASSERT_TRUE(PollUntil([&] { return expiring.runner->LoginExpired(); }, 60s));
    ASSERT_TRUE(PollUntil([&] { return desktop_.CountOf(NoticeKind::LoginExpired, kExpiring) == 1; }, 10s));
    const HeadlessLoginResult again =
        LogInHeadless(startup_->EndpointsInForce(), *config_, kExpiring, "demo0001", false, context_.notices);
    ASSERT_EQ(again.result, 0) << again.error;
    expiring.runner->Relogin(again.skey);
    expiring.runner->ToggleScan();
    ASSERT_TRUE(PollUntil([&] { return expiring.view.Count("连接服务器成功！") > 1; }, 60s));
    World().Web().Sessions().ExpireLogin(kExpiring);
    ASSERT_TRUE(PollUntil([&] { return expiring.runner->LoginExpired(); }, 60s));

    ASSERT_TRUE(PollUntil([&] { return desktop_.CountOf(NoticeKind::ConnectionLost, kDropped) == 1; }, 60s))
        << ::testing::PrintToString(dropped.view.Lines());
    ASSERT_TRUE(PollUntil([&] { return desktop_.CountOf(NoticeKind::PausedForWelcomes, kPausing) == 1; }, 90s))
        << ::testing::PrintToString(pausing.view.Lines());
    // A login that asks for a captcha nobody types is told before it fails.
    EXPECT_NE(LogInHeadless(startup_->EndpointsInForce(), *config_, 20260004, "demo0004", false, context_.notices)
                  .result,
              0);
    ASSERT_TRUE(PollUntil([&] { return desktop_.CountOf(NoticeKind::CaptchaNeeded, 20260004) == 1; }, 10s));
    std::this_thread::sleep_for(500ms);

    EXPECT_EQ(desktop_.CountOf(NoticeKind::LoginExpired, kExpiring), 1) << "the second expiry was within the quiet period";
    EXPECT_EQ(mail_.CountOf(NoticeKind::LoginExpired, kExpiring), 1);
    EXPECT_EQ(mail_.Sent().size(), 1u) << "mail was chosen for the expired login alone";
    for (const Notice& notice : desktop_.Sent()) {
        SCOPED_TRACE(NoticeLine(notice));
        EXPECT_NE(notice.kind, NoticeKind::ScanFailed) << "an expired login is told as that alone";
        if (notice.kind != NoticeKind::CaptchaNeeded) {
            EXPECT_FALSE(notice.player.empty()) << "the player's name is known once it played";
        }
    }

    std::vector<std::string> secrets{"demo0001", "demo0002", "超市2026", "demo0004", expiring.skey, again.skey,
                                     dropped.skey, pausing.skey};
    for (Account* account : {&expiring, &dropped, &pausing}) {
        const GameKeys keys = account->runner->Keys();
        for (const std::string& key : {keys.secret, keys.openkey, keys.pfkey})
            if (!key.empty())
                secrets.push_back(key);
    }
    for (const std::string& message : Messages())
        for (const std::string& secret : secrets)
            EXPECT_EQ(message.find(secret), std::string::npos) << secret << " in " << message;
}

} // namespace

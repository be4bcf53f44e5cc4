// The webhook against receivers of the test's own on loopback: the JSON
// body and the plain text body as a receiver takes them, the exact failure
// of one that answers 500 and of one that never answers, and a dead
// receiver that costs a bounded queue and nothing more.

#include "notify/CNotifier.h"
#include "notify/NotifierSetup.h"
#include "notify/WebhookChannel.h"
#include "world/web/LoopbackHttpServer.h"

#include "../support/PollUntil.h"

#include <httplib.h>
#include <json/json.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// `http` is declared last so that it is destroyed first, while the lock and the vectors that its
// handler writes to still exist.
struct Receiver {
    explicit Receiver(int status = 204, std::chrono::milliseconds delay = 0ms)
    {
        // The handler keeps `this`, so a Receiver has to stay where it was built; its mutex
        // already rules out copying and moving.
        http.Routes().Post("/hook", [this, status, delay](const httplib::Request& req, httplib::Response& res) {
            // Sleeps before taking the lock, so a slow answer doesn't block a test that reads the
            // bodies, and a body is listed only once the delay is over.
            std::this_thread::sleep_for(delay);
            std::lock_guard guard(lock);
            bodies.push_back(req.body);
            types.push_back(req.get_header_value("Content-Type"));
            res.status = status;
        });
        http.Start();
    }
    // The port is known only once the server has started, which the constructor sees to.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(http.Port()) + "/hook"; }
    std::mutex lock;
    std::vector<std::string> bodies;
    std::vector<std::string> types;
    LoopbackHttpServer http;
};

// The time is in milliseconds since 1970 and is the 2025-12-18T13:45:00Z expected in the JSON
// body. The name and the text are not ASCII, so the test also covers their encoding.
const Notice kExpired{NoticeKind::LoginExpired, 20260001, "水果妹", "登录已失效，请重新登录", 1'766'065'500'000};

TEST(Webhook, JsonAndPlainTextBodiesReachTheReceiver)
{
    Receiver receiver;
    std::string error;
    ASSERT_EQ(WebhookChannel({receiver.Url()}).Send(kExpired, error), 0) << error;
    ASSERT_EQ(WebhookChannel({receiver.Url(), true}).Send(kExpired, error), 0) << error;
    // Read without the lock: Send returns after the answer, and the handler stores the body before
    // it answers.
    ASSERT_EQ(receiver.bodies.size(), 2u);
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(receiver.bodies[0], body));
    EXPECT_EQ(body["event"].asString(), "login_expired");
    EXPECT_EQ(body["uin"].asUInt(), 20260001u);
    EXPECT_EQ(body["player"].asString(), "水果妹");
    EXPECT_EQ(body["text"].asString(), "QQ 20260001（水果妹）：登录已失效，请重新登录");
    EXPECT_EQ(body["time"].asString(), "2025-12-18T13:45:00Z");
    EXPECT_EQ(receiver.types[0], "application/json; charset=utf-8");
    EXPECT_EQ(receiver.bodies[1], "QQ 20260001（水果妹）：登录已失效，请重新登录");
    EXPECT_EQ(receiver.types[1], "text/plain; charset=utf-8");
}

TEST(Webhook, FailuresSayExactlyWhat)
{
    Receiver broken(500);
    std::string error;
    EXPECT_NE(WebhookChannel({broken.Url()}).Send(kExpired, error), 0);
    EXPECT_EQ(error, "HTTP 500");
    Receiver silent(204, 1500ms);
    // The receiver takes 1500 ms to answer, longer than the small limits given here allow, so the
    // request ends in a time-out rather than in a status.
    EXPECT_NE(WebhookChannel({silent.Url(), false, {1, 1, 1, 1024}}).Send(kExpired, error), 0);
    // The first letter is left out so that both "Timeout" and "timeout" match.
    EXPECT_NE(error.find("imeout"), std::string::npos) << error;
    // The temporary receiver is gone at the end of this statement, which leaves a well-formed
    // address whose port no longer has a listener.
    const std::string gone = Receiver().Url();
    EXPECT_NE(WebhookChannel({gone}).Send(kExpired, error), 0);
    EXPECT_NE(error.find("onnect"), std::string::npos) << error;
}

TEST(Webhook, AReceiverThatNeverAnswersCostsABoundedQueue)
{
    Receiver hanging(204, 1500ms);
    // The system clock is used because the time-outs of the requests pass in real time. The quiet
    // period of 0 given to the notifier plays no part, as each notice is for another account.
    TaskScheduler scheduler(SystemClock::Instance(), 2);
    CNotifier notifier(scheduler, SystemClock::Instance(), 0);
    // Room for two notices, one attempt each. The five calls below take far less time than the
    // first request needs to time out, so no place comes free meanwhile: two are kept and three
    // dropped.
    ChannelQueue& queue = notifier.AddChannel(
        std::make_unique<WebhookChannel>(WebhookChannel::Settings{hanging.Url(), false, {1, 1, 1, 1024}}),
        {NoticeKind::LoginExpired}, {2, 1, 10, 20});
    for (uint32_t uin = 20260001; uin <= 20260005; ++uin)
        notifier.Notify({NoticeKind::LoginExpired, uin, "", "登录已失效", 0});
    // The queue holds two, the one going out among them; the rest were dropped.
    ASSERT_TRUE(PollUntil([&] { return queue.Tally().failed == 2; }, 20s));
    // All five notices are accounted for: 2 failed, 3 dropped, 0 sent.
    const ChannelQueue::Counts counts = queue.Tally();
    EXPECT_EQ(counts.dropped, 3);
    EXPECT_EQ(counts.sent, 0);
    EXPECT_NE(counts.last_error.find("imeout"), std::string::npos) << counts.last_error;
}

} // namespace

namespace {

// The notifier that the settings make: the channels that are on, with the
// events ticked for each; settings that cannot make one say why.
TEST(NotifierSetup, TheSettingsMakeTheirChannelsOrSayWhatIsWrong)
{
    ManualClock clock;
    TaskScheduler scheduler{clock, 2};
    Receiver receiver;
    NotifySettings settings;
    // With the desktop off, the webhook is the one channel these settings turn on.
    settings.desktop.on = false;
    settings.webhook.on = true;
    settings.webhook.url = receiver.Url();
    settings.webhook.events = {"connection_lost"};
    std::string error;
    std::unique_ptr<CNotifier> notifier = MakeNotifier(settings, scheduler, clock, nullptr, error);
    ASSERT_TRUE(notifier) << error;
    // The unticked event goes first, so it would normally have arrived by the time the ticked one
    // does.
    notifier->Notify({NoticeKind::LoginExpired, 20260001, "", "not chosen", 0});
    notifier->Notify({NoticeKind::ConnectionLost, 20260001, "", "chosen", 0});
    ASSERT_TRUE(PollUntil([&] {
        std::lock_guard guard(receiver.lock);
        return !receiver.bodies.empty();
    }, 10s));
    // Gives a second, unwanted body time to arrive before the count is checked.
    std::this_thread::sleep_for(200ms);
    {
        std::lock_guard guard(receiver.lock);
        ASSERT_EQ(receiver.bodies.size(), 1u);
        // "chosen" is also part of "not chosen", so this check proves something only together with
        // the next one.
        EXPECT_NE(receiver.bodies[0].find("chosen"), std::string::npos);
        EXPECT_EQ(receiver.bodies[0].find("not chosen"), std::string::npos);
    }
    notifier.reset();

    // Each entry spoils one thing in settings that just worked, and names the words the error has
    // to contain.
    const std::pair<std::function<void(NotifySettings&)>, const char*> refused[] = {
        {[](NotifySettings& s) { s.webhook.events = {"login_expired", "lunch"}; }, "\"lunch\" is no event"},
        {[](NotifySettings& s) { s.webhook.url.clear(); }, "webhook: on without a url"},
        {[](NotifySettings& s) { s.mail.on = true; }, "mail: on without a server"},
    };
    for (const auto& [change, said] : refused) {
        // A fresh copy for each case, so that one spoiled setting doesn't carry over into the
        // next.
        NotifySettings wrong = settings;
        change(wrong);
        // Cleared so that the text of the case before can't satisfy the check below.
        error.clear();
        EXPECT_FALSE(MakeNotifier(wrong, scheduler, clock, nullptr, error));
        EXPECT_NE(error.find(said), std::string::npos) << error;
    }
}

} // namespace

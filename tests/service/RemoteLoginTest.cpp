// The control API's remote login against the embedded world, in one
// process so that the test can read the captcha the world drew: the
// captcha account is asked for its picture, refused with a wrong answer
// and logged in with the right one, then scans and is kept in config.xml.

#include "service/ControlApi.h"
#include "tests/service/ServiceFolder.h"
#include "world/EmbeddedWorld.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Adds the HTTP side to ServiceFolder: a running ControlApi over the same queue and accounts, and
// the token its clients must send.
class RemoteLoginTest : public ServiceFolder {
protected:
    void SetUp() override
    {
        // The base comes first: it creates the accounts the API refers to and enters the temporary
        // folder, where control.token is looked up by its relative name.
        ServiceFolder::SetUp();
        std::string error;
        api_ = std::make_unique<ControlApi>(queue_, *accounts_);
        // Port 0 lets the system choose a free port, which Post then asks for with Port().
        ASSERT_EQ(api_->Start("127.0.0.1", 0, error), 0) << error;
        std::ifstream token("control.token");
        std::getline(token, token_);
    }

    void TearDown() override
    {
        queue_.Close();
        // The API holds a reference to the accounts, so it has to go before the base class
        // destroys them.
        api_.reset();
        ServiceFolder::TearDown();
    }

    // The request on a thread of its own while this one serves the queue,
    // as the service's thread does.
    Json::Value Post(const std::string& path, const std::string& body)
    {
        // std::launch::async is needed: a deferred task would not start before get(), and wait_for
        // would never report it ready. The captured references stay valid because get() ends the
        // task before Post returns.
        auto answer = std::async(std::launch::async, [&] {
            httplib::Client client("127.0.0.1", api_->Port());
            client.set_read_timeout(60);
            client.set_bearer_token_auth(token_);
            return client.Post(path, body, "application/json");
        });
        Serve([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        const httplib::Result result = answer.get();
        EXPECT_TRUE(result) << path;
        Json::Value json;
        std::istringstream text(result ? result->body : "");
        text >> json;
        return json;
    }

    std::string Captcha(uint32_t uin) { return startup_->EmbeddedWorldInstance()->Web().Sessions().CaptchaText(uin); }

    std::unique_ptr<ControlApi> api_;
    std::string token_;
};

constexpr uint32_t kCaptchaAccount = 20260004;
// Names the same account as kCaptchaAccount; the two must change together.
const std::string kPath = "/api/accounts/20260004/login";

TEST_F(RemoteLoginTest, TheCaptchaAccountLogsInWithThePicturesText)
{
    Json::Value step = Post(kPath, R"({"password": "demo0004"})");
    ASSERT_EQ(step["result"].asString(), "captcha") << step.toStyledString();
    // rfind with position 0 tests for a prefix. A BMP file starts with the letters BM, bytes 42 4D
    // in hex, whose first twelve bits are "Qk" in base64.
    EXPECT_EQ(step["image"].asString().rfind("data:image/bmp;base64,Qk", 0), 0u) << "a BMP picture";

    step = Post(kPath, R"({"password": "demo0004", "captcha": "ZZZZ"})");
    EXPECT_EQ(step["result"].asString(), "failed") << step.toStyledString();
    EXPECT_FALSE(step["message"].asString().empty());
    // A refused captcha must not leave a half-made account behind.
    EXPECT_EQ(accounts_->Find(kCaptchaAccount), nullptr);

    ASSERT_EQ(Post(kPath, R"({"password": "demo0004"})")["result"].asString(), "captcha");
    const std::string first = Captcha(kCaptchaAccount);
    // Asking for another picture needs no password, as the login begun above is still waiting for
    // its answer.
    ASSERT_EQ(Post(kPath, R"({"new_captcha": true})")["result"].asString(), "captcha") << "看不清，换一张";
    const std::string text = Captcha(kCaptchaAccount);
    EXPECT_NE(text, first);
    // The first raw string ends right after the opening quote of the captcha's value, and the
    // second one supplies the closing quote and brace.
    step = Post(kPath, R"({"password": "demo0004", "captcha": ")" + text + R"("})");
    ASSERT_EQ(step["result"].asString(), "logged_in") << step.toStyledString();

    const ServiceAccount* account = accounts_->Find(kCaptchaAccount);
    ASSERT_NE(account, nullptr);
    // Serve also returns on its time-out, so the state is checked again afterwards.
    Serve([&] { return account->State() == ServiceState::Scanning; });
    EXPECT_EQ(account->State(), ServiceState::Scanning);
    // Kept for the next start of the service.
    CGameConfig reread(folder_.File("config.xml"), folder_.File("key"));
    // A second config object on the same files sees only what was written to disk, not what the
    // service holds in memory.
    ASSERT_EQ(reread.Load(), 0);
    EXPECT_FALSE(reread.saved_accounts[kCaptchaAccount].empty());
    EXPECT_EQ(reread.GetSettings(kCaptchaAccount).start_with_service, 1);
}

TEST_F(RemoteLoginTest, RefusalsAreTold)
{
    Json::Value step = Post("/api/accounts/20260001/login", R"({"password": "wrong"})");
    EXPECT_EQ(step["result"].asString(), "failed") << step.toStyledString();
    EXPECT_FALSE(step["message"].asString().empty());
    // The wrong password above left no login waiting for a captcha, so there is no picture to
    // replace.
    step = Post("/api/accounts/20260001/login", R"({"new_captcha": true})");
    EXPECT_EQ(step["message"].asString(), "没有等待验证码的登录");
    EXPECT_TRUE(Post("/api/accounts/20260001/login", R"({"captcha": "ABCD"})")["error"].isString())
        << "no password";
    // None of the three refusals may add the account.
    EXPECT_EQ(accounts_->Find(20260001), nullptr);
    EXPECT_FALSE(fs::exists("captcha.bmp")) << "no picture is left on disk";
}

} // namespace

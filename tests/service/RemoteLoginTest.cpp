// The control API's remote login against the embedded world, in one
// process so that the test can read the captcha the world drew: the
// captcha account is asked for its picture, refused with a wrong answer
// and logged in with the right one, then scans and is kept in config.xml.

#include "service/ControlApi.h"
#include "service/ServiceAccounts.h"
#include "service/ServiceQueue.h"
#include "startup/StartupData.h"
#include "tests/support/TempDir.h"
#include "world/EmbeddedWorld.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class RemoteLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(VENDRA_SOURCE_DIR "/data/xml", folder_.File("xml"), fs::copy_options::recursive);
        fs::copy(VENDRA_SOURCE_DIR "/data/config.xml", folder_.File("config.xml"));
        fs::copy(VENDRA_SOURCE_DIR "/world/world.json", folder_.File("world.json"));
        fs::copy(VENDRA_SOURCE_DIR "/world/web/accounts.json", folder_.File("accounts.json"));
        previous_ = fs::current_path();
        fs::current_path(folder_.Path());
        config_ = std::make_unique<CGameConfig>(folder_.File("config.xml"), folder_.File("key"));
        startup_ = std::make_unique<StartupData>(*config_);
        std::string error;
        ASSERT_EQ(startup_->Load({20.0}, error), 0) << error;
        accounts_ = std::make_unique<ServiceAccounts>(*config_, startup_->Accounts(), [this] { queue_.Wake(); });
        api_ = std::make_unique<ControlApi>(queue_, *accounts_);
        ASSERT_EQ(api_->Start("127.0.0.1", 0, error), 0) << error;
        std::ifstream token("control.token");
        std::getline(token, token_);
    }

    void TearDown() override
    {
        queue_.Close();
        api_.reset();
        accounts_.reset();
        startup_.reset();
        fs::current_path(previous_);
    }

    // The request on a thread of its own while this one serves the queue,
    // as the service's thread does.
    Json::Value Post(const std::string& path, const std::string& body)
    {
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

    template <class Done>
    void Serve(Done done, int timeoutMs = 60000)
    {
        for (int waited = 0; !done() && waited < timeoutMs; waited += 10) {
            pollfd fd{queue_.Fd(), POLLIN, 0};
            if (::poll(&fd, 1, 10) > 0)
                queue_.Drain();
        }
    }

    std::string Captcha(uint32_t uin) { return startup_->EmbeddedWorldInstance()->Web().Sessions().CaptchaText(uin); }

    TempDir folder_;
    fs::path previous_;
    std::unique_ptr<CGameConfig> config_;
    std::unique_ptr<StartupData> startup_;
    ServiceQueue queue_;
    std::unique_ptr<ServiceAccounts> accounts_;
    std::unique_ptr<ControlApi> api_;
    std::string token_;
};

constexpr uint32_t kCaptchaAccount = 20260004;
const std::string kPath = "/api/accounts/20260004/login";

TEST_F(RemoteLoginTest, TheCaptchaAccountLogsInWithThePicturesText)
{
    Json::Value step = Post(kPath, R"({"password": "demo0004"})");
    ASSERT_EQ(step["result"].asString(), "captcha") << step.toStyledString();
    EXPECT_EQ(step["image"].asString().rfind("data:image/bmp;base64,Qk", 0), 0u) << "a BMP picture";

    step = Post(kPath, R"({"password": "demo0004", "captcha": "ZZZZ"})");
    EXPECT_EQ(step["result"].asString(), "failed") << step.toStyledString();
    EXPECT_FALSE(step["message"].asString().empty());
    EXPECT_EQ(accounts_->Find(kCaptchaAccount), nullptr);

    ASSERT_EQ(Post(kPath, R"({"password": "demo0004"})")["result"].asString(), "captcha");
    const std::string first = Captcha(kCaptchaAccount);
    ASSERT_EQ(Post(kPath, R"({"new_captcha": true})")["result"].asString(), "captcha") << "看不清，换一张";
    const std::string text = Captcha(kCaptchaAccount);
    EXPECT_NE(text, first);
    step = Post(kPath, R"({"password": "demo0004", "captcha": ")" + text + R"("})");
    ASSERT_EQ(step["result"].asString(), "logged_in") << step.toStyledString();

    const ServiceAccount* account = accounts_->Find(kCaptchaAccount);
    ASSERT_NE(account, nullptr);
    Serve([&] { return account->State() == ServiceState::Scanning; });
    EXPECT_EQ(account->State(), ServiceState::Scanning);
    // Kept for the next start of the service.
    CGameConfig reread(folder_.File("config.xml"), folder_.File("key"));
    ASSERT_EQ(reread.Load(), 0);
    EXPECT_FALSE(reread.saved_accounts[kCaptchaAccount].empty());
    EXPECT_EQ(reread.GetSettings(kCaptchaAccount).start_with_service, 1);
}

TEST_F(RemoteLoginTest, RefusalsAreTold)
{
    Json::Value step = Post("/api/accounts/20260001/login", R"({"password": "wrong"})");
    EXPECT_EQ(step["result"].asString(), "failed") << step.toStyledString();
    EXPECT_FALSE(step["message"].asString().empty());
    step = Post("/api/accounts/20260001/login", R"({"new_captcha": true})");
    EXPECT_EQ(step["message"].asString(), "没有等待验证码的登录");
    EXPECT_TRUE(Post("/api/accounts/20260001/login", R"({"captcha": "ABCD"})")["error"].isString())
        << "no password";
    EXPECT_EQ(accounts_->Find(20260001), nullptr);
    EXPECT_FALSE(fs::exists("captcha.bmp")) << "no picture is left on disk";
}

} // namespace

#pragma once
// The three QQ login servers on one loopback port, answering what a test
// sets: the check answer per number (a captcha by default), the captcha
// image's bytes and the login answer. Requests are counted per path; a
// check can be held back for a while, to see the dialog busy.

#include "config/Endpoints.h"
#include "world/web/LoopbackHttpServer.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class FakeLoginServers {
public:
    static constexpr const char* kNoCaptcha = "ptui_checkVC('0','!ABC','\\x00\\x00\\x00\\x00\\x01\\x31\\x2d\\x01');";
    static constexpr const char* kCaptcha = "ptui_checkVC('1','vct','\\x00\\x00\\x00\\x00\\x01\\x31\\x2d\\x01');";
    static constexpr const char* kSuccess = "ptuiCB('0','0','http://img/loginsucc.html','1','登录成功！', 'nick');";
    static constexpr const char* kWrongPassword = "ptuiCB('3','0','','0','您输入的帐号或密码不正确', '');";

    FakeLoginServers()
    {
        http_.Routes().Get("/check", [this](const httplib::Request& req, httplib::Response& res) {
            ++checks;
            std::this_thread::sleep_for(std::chrono::milliseconds(check_delay_ms.load()));
            std::lock_guard lock(lock_);
            const auto answer = check_answers_.find(req.get_param_value("uin"));
            res.set_content(answer != check_answers_.end() ? answer->second : kCaptcha, "text/plain");
        });
        http_.Routes().Get("/getimage", [this](const httplib::Request&, httplib::Response& res) {
            ++images;
            std::lock_guard lock(lock_);
            res.set_content(image_, "image/png");
        });
        http_.Routes().Get("/login", [this](const httplib::Request&, httplib::Response& res) {
            ++logins;
            std::lock_guard lock(lock_);
            if (login_answer_ == kSuccess)
                res.set_header("Set-Cookie", "skey=@fake1; Path=/");
            res.set_content(login_answer_, "text/plain");
        });
        SetImage(Picture(Qt::red));
        http_.Start();
    }

    Endpoints Pointed() const
    {
        Endpoints endpoints;
        Endpoint here = Endpoint::Web("127.0.0.1");
        here.port = static_cast<uint16_t>(http_.Port());
        endpoints.check = endpoints.captcha = endpoints.login = endpoints.qzone_imgcache = here;
        return endpoints;
    }

    void SetCheck(uint32_t uin, const std::string& answer)
    {
        std::lock_guard lock(lock_);
        check_answers_[std::to_string(uin)] = answer;
    }
    void SetImage(const std::string& bytes)
    {
        std::lock_guard lock(lock_);
        image_ = bytes;
    }
    void SetLoginAnswer(const std::string& answer)
    {
        std::lock_guard lock(lock_);
        login_answer_ = answer;
    }

    // A PNG of one colour, as a picture the dialog can show.
    static std::string Picture(Qt::GlobalColor colour)
    {
        QImage image(130, 53, QImage::Format_RGB32);
        image.fill(colour);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data().toStdString();
    }

    std::atomic<int> checks{0};
    std::atomic<int> images{0};
    std::atomic<int> logins{0};
    std::atomic<int> check_delay_ms{0};

private:
    std::mutex lock_;
    std::map<std::string, std::string> check_answers_;
    std::string image_;
    std::string login_answer_ = kSuccess;
    LoopbackHttpServer http_; // last: stops before the rest goes
};

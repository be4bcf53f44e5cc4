#pragma once
// One account without a window, from its password to its scan rounds: the
// web login (with a captcha typed by whoever runs it), then an engine whose
// session keys come from the Qzone services, logging to a console panel.

#include "app/ConsolePanel.h"
#include "config/Endpoints.h"
#include "config/LogChannel.h"
#include "login/CSessionKeys.h"
#include "logic/CVendraEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDataConfig;
class CGameConfig;
class IClock;

// Shows the captcha image (its bytes) and returns the text typed for it;
// empty when nobody can answer.
using CaptchaReader = std::function<std::string(const std::string& image)>;

class HeadlessAccount {
public:
    HeadlessAccount(CGameConfig& config, const Endpoints& endpoints, const CDataConfig& data, IClock& clock);
    ~HeadlessAccount();

    // 0 when the login succeeded; otherwise -1 with `error` holding the
    // login's own caption and message.
    int LogIn(uint32_t uin, const std::string& password, const CaptchaReader& readCaptcha, std::string& error);
    // After a successful LogIn: 0 when the scan started.
    int StartScan();
    void Stop();

private:
    CGameConfig& config_;
    Endpoints endpoints_;
    const CDataConfig& data_;
    IClock& clock_;
    uint32_t uin_ = 0;
    std::string skey_;
    std::unique_ptr<ConsolePanel> panel_;
    LogChannel keys_log_;
    std::unique_ptr<CSessionKeys> keys_;
    std::unique_ptr<CVendraEngine> engine_; // last: its thread uses the rest
};

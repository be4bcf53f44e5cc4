/*
 * Logs one account in over the web, then builds the panel, the session keys and the engine that
 * scans with the number and key the login left in uin_ and skey_. LogIn must succeed before
 * StartScan, which creates each part after those it needs and starts the engine last. Stop, also
 * run by the destructor, ends the engine while the parts it uses still exist.
 */
#include "app/HeadlessAccount.h"

#include "config/CGameConfig.h"
#include "login/CWebLogin.h"

HeadlessAccount::HeadlessAccount(CGameConfig& config, const Endpoints& endpoints, const CDataConfig& data,
                                 IClock& clock)
    : config_(config), endpoints_(endpoints), data_(data), clock_(clock)
{
}

HeadlessAccount::~HeadlessAccount()
{
    Stop();
}

int HeadlessAccount::LogIn(uint32_t uin, const std::string& password, const CaptchaReader& readCaptcha,
                           std::string& error)
{
    CWebLogin login(endpoints_, config_);
    LoginForm form{std::to_string(uin), password, {}, false, true};
    // On 0 the check has already supplied the verify code; any other result leads to a captcha,
    // which cannot be fetched without a VcType.
    if (login.CheckAccount(uin) == 0) {
        form.verify_code = login.VerifyCode();
    } else {
        std::string image;
        if (login.VcType().empty() || login.FetchCaptcha(form.uin_text, login.VcType(), image) != 0) {
            error = "网络请求失败，请重试！";
            return -1;
        }
        form.verify_code = readCaptcha(image);
        if (form.verify_code.empty()) {
            error = "this account needs a captcha, and nobody is here to type it";
            return -1;
        }
    }
    const LoginReport report = login.Login(form);
    if (report.result != 0) {
        error = report.caption.empty() ? report.message : report.caption + ": " + report.message;
        return -1;
    }
    uin_ = login.Uin();
    skey_ = login.Skey();
    return 0;
}

int HeadlessAccount::StartScan()
{
    // Refuses without a login, and also a second time: engine_ stays set after Stop, so one object
    // builds at most one engine.
    if (uin_ == 0 || engine_)
        return -1;
    AccountSettings& settings = config_.GetSettings(uin_);
    panel_ = std::make_unique<ConsolePanel>(clock_, uin_);
    keys_log_.SetPanel(panel_.get());
    keys_ = std::make_unique<CSessionKeys>(endpoints_, keys_log_);
    EngineContext context;
    context.clock = &clock_;
    context.login = keys_.get();
    context.game_data = &data_;
    context.proxy_host = endpoints_.game_proxy.host;
    context.proxy_port = endpoints_.game_proxy.port;
    context.program_start = clock_.NowSeconds();
    engine_ = std::make_unique<CVendraEngine>(std::move(context));
    engine_->Bind(uin_, skey_, panel_.get(), &settings);
    panel_->Attach(engine_.get(), &settings);
    return engine_->Start();
}

void HeadlessAccount::Stop()
{
    if (engine_)
        engine_->Stop(0);
}

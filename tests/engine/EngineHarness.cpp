#include "EngineHarness.h"

#include "../support/PollUntil.h"

#include <thread>

int64_t HorizonClock::NowMs() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void HorizonClock::SleepMs(int64_t ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    std::unique_lock lock(mutex_);
    const int64_t target = now_ + ms;
    if (target > horizon_) {
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return target <= horizon_; });
        waiting_ = false;
    }
    now_ = target;
}

bool HorizonClock::RunFor(int64_t ms)
{
    std::unique_lock lock(mutex_);
    horizon_ = now_ + ms;
    waiting_ = false;
    changed_.notify_all();
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_; });
}

void HorizonClock::Release()
{
    std::lock_guard lock(mutex_);
    horizon_ = INT64_MAX;
    changed_.notify_all();
}

int FakeLoginSource::FetchKeys(uint32_t, const std::string&, GameKeys& keys)
{
    ++fetches;
    {
        std::unique_lock lock(mutex_);
        blocked_ = closed_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !closed_; });
        blocked_ = false;
    }
    if (result != 0)
        return result;
    keys = {"openid-1", "openkey-1", "pfkey-1", "uid-1", "secret-1"};
    return 0;
}

void FakeLoginSource::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void FakeLoginSource::Open()
{
    std::lock_guard lock(mutex_);
    closed_ = false;
    changed_.notify_all();
}

bool FakeLoginSource::WaitBlocked()
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return blocked_; });
}

void EnginePanel::AppendLog(const std::string& text)
{
    RecordingPanel::AppendLog(text);
    std::lock_guard lock(mutex_);
    timed_.emplace_back(clock != nullptr ? clock->NowMs() : 0, text);
}

int64_t EnginePanel::TimeOf(const std::string& line, int n)
{
    std::lock_guard lock(mutex_);
    for (const auto& [time, text] : timed_) {
        if (text == line && n-- == 0)
            return time;
    }
    return -1;
}

void EnginePanel::SetStatus(const std::string& text)
{
    std::lock_guard lock(mutex_);
    status_ = text;
}

void EnginePanel::SetStartCaption(const std::string& caption)
{
    std::lock_guard lock(mutex_);
    caption_ = caption;
}

void EnginePanel::EnableStop(bool enabled)
{
    stopEnabled = enabled;
}

void EnginePanel::OnConnectionLost()
{
    ++connectionLost;
    if (settings->auto_connect != 0)
        engine->RequestReconnect();
    else
        SetStatus("断开连接");
}

void EnginePanel::ToggleScan()
{
    if (engine->RunState() == EngineRunState::Running) {
        AppendLog("暂停扫描");
        engine->Pause();
    } else if (engine->RunState() == EngineRunState::Paused) {
        AppendLog("继续扫描");
        engine->Resume();
    }
}

void EnginePanel::ShowFirstUseSettings(AccountSettings&)
{
    ++settingsShown;
    AppendLog("<settings dialog>");
}

std::string EnginePanel::Status()
{
    std::lock_guard lock(mutex_);
    return status_;
}

std::string EnginePanel::Caption()
{
    std::lock_guard lock(mutex_);
    return caption_;
}

int EnginePanel::Count(const std::string& line)
{
    int count = 0;
    for (const std::string& text : Lines())
        count += text == line ? 1 : 0;
    return count;
}

EngineRig::EngineRig(uint16_t port)
{
    const std::string fixtures = std::string(VENDRA_SOURCE_DIR) + "/tests/rules/fixtures/";
    data.LoadItems(fixtures + "items.xml");
    data.LoadPromotions(fixtures + "promotion.xml");
    data.LoadSpecialGuests(fixtures + "SpecialGuest.xml");
    settings.uin = 123456;
    settings.first_time = 0;
    EngineContext context;
    context.clock = &clock;
    context.game_data = &data;
    context.login = &login;
    context.proxy_host = "game-proxy.test";
    context.proxy_port = port;
    context.program_start = HorizonClock::kStart / 1000;
    context.resolve = [this](const std::string&, std::string& ip) {
        ip = resolved;
        return resolveResult;
    };
    engine = std::make_unique<CVendraEngine>(std::move(context));
    engine->Bind(settings.uin, "skey-1", &panel, &settings);
    panel.engine = engine.get();
    panel.settings = &settings;
    panel.clock = &clock;
}

EngineRig::~EngineRig()
{
    StopEngine();
}

void EngineRig::StopEngine()
{
    clock.Release();
    login.Open();
    if (engine)
        engine->Stop(0);
}

bool EngineRig::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return PollUntil(condition, limit);
}

#include "logic/CVendraEngine.h"

#include "base/FreedMemory.h"
#include "session/AccountPanel.h"
#include "config/SharedSettings.h"
#include "session/GameSession.h"
#include "net/CVendraSock.h"
#include "session/PacketCheck.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <exception>

namespace {

constexpr int64_t kHeartbeatSeconds = 10;
constexpr int64_t kKeepAliveSeconds = 300;
constexpr int64_t kRunningTickMs = 500;
constexpr int64_t kPausedTickMs = 1000;
// Ticks keep to this grid, so that the ticks of many accounts fall together
// and wake the scheduler once for all of them.
constexpr int64_t kTickGridMs = 100;
// Reconnection retries wait 5 s, then twice as long each time, up to 5 min.
constexpr int64_t kFirstRetrySeconds = 5;
constexpr int64_t kMaxRetrySeconds = 300;
// The batch buffer that an account keeps between ticks: room for a store's
// steady traffic. It and the connection's queue trade buffers at every
// take, and a buffer only ever grows, so under a larger bound each account
// would hold the largest burst it ever met (a session's first packets:
// store, bag, friends), a mark that rises for days.
constexpr size_t kKeptBatchBytes = 4 * 1024;
constexpr const char* kLoginExpiredLine = "登录已失效（QQ登录已过期或在别处重新登录），请重新登录后再开始扫描！";

// Stand-ins while an account has no pages, or nothing that hears its events.
IAccountPages& NoPages()
{
    static NoAccountPages pages;
    return pages;
}

class UnheardEvents final : public ISessionEvents {
public:
    void OnSessionEvent(const SessionEvent&) override {}
};

ISessionEvents& NoEvents()
{
    static UnheardEvents events;
    return events;
}

} // namespace

int ResolveIPv4(const std::string& host, std::string& ip)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return -1;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    if (!ok)
        return -1;
    ip = text;
    return 0;
}

CVendraEngine::CVendraEngine(EngineContext context)
    : context_(std::move(context)),
      game_clock_(*context_.clock, context_.program_start),
      scenes_(std::make_shared<SceneStore>()),
      strand_(*context_.scheduler, [this] { OnDue(); })
{
    if (!context_.resolve)
        context_.resolve = ResolveIPv4;
}

CVendraEngine::~CVendraEngine()
{
    // The scan may still be inside a long web request or a connect that an
    // earlier, bounded Stop gave up on: it uses this object until it
    // returns, so the engine must not go before it.
    RequestStop();
    scan_.WaitPumping(context_.pump, 0);
}

void CVendraEngine::Bind(uint32_t account, const std::string& loginKey, IAccountPanel* panel,
                         SharedSettings* settings, IAccountPages* pages)
{
    uin = account;
    skey = loginKey;
    panel_ = panel;
    pages_ = pages;
    shared_settings_ = settings;
    log_.SetPanel(panel);
}

int CVendraEngine::Start()
{
    if (run_state.load() != EngineRunState::Stopped || shared_settings_ == nullptr || !scan_.Begin())
        return -1;
    // Running at once, so that a stop pressed before the first step is kept.
    run_state = EngineRunState::Running;
    start_requested_ = true;
    strand_.RunNow();
    return 0;
}

void CVendraEngine::Pause()
{
    EngineRunState expected = EngineRunState::Running;
    if (run_state.compare_exchange_strong(expected, EngineRunState::Paused))
        reset_bad_welcomes = true;
}

void CVendraEngine::Resume()
{
    EngineRunState expected = EngineRunState::Paused;
    run_state.compare_exchange_strong(expected, EngineRunState::Running);
}

bool CVendraEngine::Stop(int maxRounds)
{
    RequestStop();
    return scan_.WaitPumping(context_.pump, maxRounds);
}

void CVendraEngine::RequestStop()
{
    run_state = EngineRunState::Stopped;
    strand_.RunNow();
}

void CVendraEngine::RequestReconnect()
{
    log_.Write("准备重新连接服务器...");
    reconnect_requested = true;
}

void CVendraEngine::SetLoginKey(const std::string& loginKey)
{
    if (!scan_.Active())
        skey = loginKey;
}

GameKeys CVendraEngine::Keys() const
{
    std::lock_guard lock(keys_lock_);
    return keys_;
}

std::optional<MseMapInfo> CVendraEngine::StoredScene(int index) const
{
    return scenes_->Find(index);
}

void CVendraEngine::OnConnectionLost()
{
    connection_lost_ = true;
    strand_.RunNow();
}

void CVendraEngine::OnDue()
{
    // Nothing may escape the scan's step: it would end its pool thread and
    // with it the other accounts' scans.
    try {
        if (connection_lost_.exchange(false) && panel_ != nullptr)
            panel_->OnConnectionLost();
        Advance();
        return;
    } catch (const std::exception& e) {
        log_.Write(std::string("扫描出错：") + e.what());
    } catch (...) {
        log_.Write("扫描出错：未知错误");
    }
    EndScan();
}

void CVendraEngine::Advance()
{
    switch (phase_) {
    case ScanPhase::Idle:
        if (start_requested_.exchange(false)) {
            first_of_scan_ = true;
            ending_ = false;
            BeginSession();
        }
        break;
    case ScanPhase::Connecting:
        AfterAttempt();
        break;
    case ScanPhase::RetryWait:
        Retry();
        break;
    case ScanPhase::Ticking:
        Tick();
        break;
    case ScanPhase::Ending:
        EndScan();
        break;
    }
}

void CVendraEngine::BeginSession()
{
    if (run_state.load() == EngineRunState::Stopped)
        return EndScan();
    // A session that follows a reconnection runs, also while paused; a pause
    // pressed since the start of the scan holds for its first session.
    if (!first_of_scan_)
        MarkRunning();
    ResetSession();
    RefreshSettings();
    const bool firstUse = settings_.first_time != 0;
    if (firstUse) {
        settings_.first_time = 0;
        shared_settings_->Set(settings_);
    }
    retry_delay_ = kFirstRetrySeconds;
    attempt_ = 1;
    StartAttempt(firstUse);
}

void CVendraEngine::StartAttempt(bool firstUse)
{
    phase_ = ScanPhase::Connecting;
    retry_ = !first_of_scan_ && settings_.auto_connect != 0;
    strand_.Block([this, firstUse] {
        try {
            TryConnect(retry_, firstUse);
        } catch (const std::exception& e) {
            failure_ = e.what();
            outcome_ = AttemptOutcome::Threw;
        } catch (...) {
            failure_ = "未知错误";
            outcome_ = AttemptOutcome::Threw;
        }
        strand_.RunNow();
    });
}

void CVendraEngine::TryConnect(bool retry, bool firstUse)
{
    // The dialog waits for the user, so it comes here, off the pool.
    if (firstUse && panel_ != nullptr)
        panel_->ShowFirstUseSettings(settings_);
    const int fetched = FetchLoginInfo();
    // No retry brings back a login that the services no longer take.
    if (fetched == kLoginKeyExpired) {
        outcome_ = AttemptOutcome::LoginExpired;
        return;
    }
    if (fetched != 0 && !retry)
        log_.Write("获取登录信息失败！请重新点开始扫描再试！");
    if (run_state.load() == EngineRunState::Stopped)
        outcome_ = AttemptOutcome::Stopped;
    else if (fetched == 0 && ConnectServer(!retry) == 0)
        outcome_ = AttemptOutcome::Connected;
    else
        outcome_ = AttemptOutcome::Failed;
}

void CVendraEngine::AfterAttempt()
{
    switch (outcome_) {
    case AttemptOutcome::Connected:
        phase_ = ScanPhase::Ticking;
        last_heartbeat_ = last_keep_alive_ = context_.clock->SteadySeconds();
        next_tick_ = 0;
        return Tick();
    case AttemptOutcome::Threw:
        log_.Write("扫描出错：" + failure_);
        return EndScan();
    case AttemptOutcome::LoginExpired:
        log_.Write(kLoginExpiredLine);
        if (panel_ != nullptr)
            panel_->OnLoginExpired();
        return EndScan();
    case AttemptOutcome::Stopped:
        return EndScan();
    case AttemptOutcome::Failed:
        break;
    }
    if (!retry_)
        return EndScan();
    log_.Write("重新连接失败，" + std::to_string(retry_delay_) + "秒后第" + std::to_string(attempt_) + "次重试...");
    phase_ = ScanPhase::RetryWait;
    retry_at_ = context_.clock->SteadyMs() + retry_delay_ * 1000;
    strand_.RunAt(retry_at_);
}

void CVendraEngine::Retry()
{
    if (run_state.load() == EngineRunState::Stopped)
        return EndScan();
    if (context_.clock->SteadyMs() < retry_at_) {
        strand_.RunAt(retry_at_);
        return;
    }
    retry_delay_ = std::min(retry_delay_ * 2, kMaxRetrySeconds);
    ++attempt_;
    RefreshSettings();
    StartAttempt(false);
}

void CVendraEngine::MarkRunning()
{
    // Only a stop that came meanwhile is kept.
    EngineRunState expected = EngineRunState::Paused;
    run_state.compare_exchange_strong(expected, EngineRunState::Running);
}

void CVendraEngine::Tick()
{
    if (run_state.load() == EngineRunState::Stopped)
        return EndScan();
    // Packets were lost to a flood, or to the bound while paused: the
    // session's state is incomplete, so it starts over once running.
    if (run_state.load() == EngineRunState::Running && socket_->TakeOverflow()) {
        log_.Write("收到的数据过多，正在重新加载...");
        session_->RequestReload();
    }
    const bool reload = session_->TakeReloadRequest();
    if (reconnect_requested.exchange(false) || reload) {
        CloseSocket();
        first_of_scan_ = false;
        return BeginSession();
    }
    RefreshSettings();
    if (reset_bad_welcomes.exchange(false))
        session_->ForgetBadWelcomes();
    const int64_t now = context_.clock->SteadySeconds();
    if (now - last_heartbeat_ >= kHeartbeatSeconds) {
        last_heartbeat_ = now;
        session_->SendHeartbeat();
    }
    if (now - last_keep_alive_ > kKeepAliveSeconds) {
        StartKeepAlive();
        last_keep_alive_ = now;
    }
    if (run_state.load() == EngineRunState::Paused)
        return ScheduleTick(kPausedTickMs);
    session_->Step();
    DrainPackets();
    ScheduleTick(kRunningTickMs);
}

void CVendraEngine::ScheduleTick(int64_t periodMs)
{
    // One period after the last tick was due; a tick that came late (or the
    // first of a session) starts the period again from now, on the grid.
    const int64_t now = context_.clock->SteadyMs();
    next_tick_ += periodMs;
    if (next_tick_ <= now)
        next_tick_ = (now + periodMs + kTickGridMs - 1) / kTickGridMs * kTickGridMs;
    strand_.RunAt(next_tick_);
}

void CVendraEngine::EndScan()
{
    phase_ = ScanPhase::Ending;
    run_state = EngineRunState::Stopped;
    ending_ = true;
    keep_alive_cancel_ = true;
    if (keep_alive_running_)
        return; // its end runs this again
    CloseSocket();
    phase_ = ScanPhase::Idle;
    if (panel_ != nullptr)
        panel_->OnScanEnded();
    scan_.End();
}

void CVendraEngine::RefreshSettings()
{
    shared_settings_->Refresh(settings_, settings_version_);
}

void CVendraEngine::ResetSession()
{
    session_.reset();
    socket_.reset();
    // The round's session and connection are the most that an account lets
    // go of at once.
    TrimFreedMemory(*context_.clock);
    socket_ = std::make_unique<CVendraSock>(static_cast<ILostConnectionSink*>(this),
        context_.read_loop != nullptr ? *context_.read_loop : ReadLoop::Shared());
    session_ = std::make_unique<GameSession>(
        SessionContext{*context_.game_data, settings_, *context_.clock, game_clock_, *socket_, *panel_,
            pages_ != nullptr ? *pages_ : NoPages(), events_ != nullptr ? *events_ : NoEvents()});
    session_->state.scenes = scenes_;
}

int CVendraEngine::FetchLoginInfo()
{
    if (context_.resolve(context_.proxy_host, server_ip) != 0)
        return -1;
    GameKeys keys;
    if (const int fetched = context_.login->FetchKeys(uin, skey, keys); fetched != 0)
        return fetched == kLoginKeyExpired ? fetched : -1;
    session_->state.own_uid = keys.uid;
    {
        std::lock_guard lock(keys_lock_);
        keys_ = keys;
    }
    log_.Write("获取登录信息成功");
    return 0;
}

int CVendraEngine::ConnectServer(bool sayFailure)
{
    if (!socket_->Connect(server_ip, context_.proxy_port)) {
        if (sayFailure)
            log_.Write("连接服务器【" + server_ip + "】失败！请重新点击“开始扫描”再试！" +
                       std::to_string(socket_->LastError()));
        return -1;
    }
    log_.Write("与服务器通信正常");
    socket_->StartReceiver();
    session_->WaitForPlayer();
    const GameKeys keys = Keys();
    socket_->SendHandshake(keys.uid, keys.secret);
    return 0;
}

void CVendraEngine::DrainPackets()
{
    socket_->TakePackets(batch_);
    ForEachPacket(batch_, [this](const uint8_t* packet, int size) {
        PacketCheck::CheckAndDispatch(packet, size, *session_);
    });
    // A burst, such as a session's first packets, need not stay with the account.
    if (batch_.capacity() > kKeptBatchBytes)
        PacketBatch().swap(batch_);
}

void CVendraEngine::CloseSocket()
{
    if (!socket_)
        return;
    socket_->SetClosing();
    socket_->Close();
}

void CVendraEngine::StartKeepAlive()
{
    // One at a time: a keep-alive that still hangs makes the next one wait.
    if (keep_alive_running_.exchange(true))
        return;
    keep_alive_cancel_ = false;
    strand_.Beside([this] {
        try {
            context_.login->KeepAlive(uin, skey, keep_alive_cancel_);
        } catch (...) {
            // A keep-alive that failed only leaves the web session to age.
        }
        keep_alive_running_ = false;
        if (ending_)
            strand_.RunNow();
    });
}

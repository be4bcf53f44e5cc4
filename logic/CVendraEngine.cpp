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

#include <algorithm>
#include <exception>

namespace {

constexpr int64_t kHeartbeatSeconds = 10;
constexpr int64_t kKeepAliveSeconds = 300;
constexpr int64_t kRunningTickMs = 500;
constexpr int64_t kPausedTickMs = 1000;
// Ticks keep to a grid of one running period, so that the ticks of many
// accounts fall together and wake the scheduler once for all of them, also
// when their sessions started at different moments (the governor spreads
// them on purpose).
constexpr int64_t kTickGridMs = kRunningTickMs;
// Reconnection retries wait at most 5 s, then twice as long each time, up
// to 5 min. The wait itself is drawn below that bound, in tenths of a
// second, so that accounts that lost the same server do not come back in
// step.
constexpr int64_t kFirstRetrySeconds = 5;
constexpr int64_t kMaxRetrySeconds = 300;
constexpr int64_t kRetryStepMs = 100;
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

// "3.4" for 3400 ms, "5" for 5000 ms.
std::string SecondsText(int64_t ms)
{
    const int64_t tenths = ms / kRetryStepMs;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text;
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
    if (!context_.random)
        context_.random = SystemRandom();
}

CVendraEngine::~CVendraEngine()
{
    // The scan may still be inside a long web request or a connect that an
    // earlier, bounded Stop gave up on: it uses this object until it
    // returns, so the engine must not go before it.
    RequestStop();
    scan_.WaitPumping(context_.pump, 0);
    if (shared_settings_ != nullptr)
        shared_settings_->SetListener(nullptr);
}

void CVendraEngine::Bind(uint32_t account, const std::string& loginKey, IAccountPanel* panel,
                         SharedSettings* settings, IAccountPages* pages)
{
    uin = account;
    skey = loginKey;
    panel_ = panel;
    pages_ = pages;
    shared_settings_ = settings;
    if (settings != nullptr)
        settings->SetListener([this] { WakeIfQuiet(); });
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
    WakeIfQuiet();
}

void CVendraEngine::Resume()
{
    EngineRunState expected = EngineRunState::Paused;
    run_state.compare_exchange_strong(expected, EngineRunState::Running);
    WakeIfQuiet();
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
    WakeIfQuiet();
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

void CVendraEngine::OnPacketsQueued()
{
    WakeIfQuiet();
}

void CVendraEngine::WakeIfQuiet()
{
    // The tick the account would have had next were it not asleep.
    if (wake_armed_.load() && wake_armed_.exchange(false))
        strand_.RunAt((context_.clock->SteadyMs() / kTickGridMs + 1) * kTickGridMs);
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
            reconnecting_since_ = -1;
            BeginSession();
        }
        break;
    case ScanPhase::Connecting:
        ContinueAttempt();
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
    if (!first_of_scan_) {
        MarkRunning();
        if (reconnecting_since_ < 0)
            reconnecting_since_ = context_.clock->SteadyMs();
    }
    ResetSession();
    RefreshSettings();
    const bool firstUse = settings_.first_time != 0;
    if (firstUse) {
        settings_.first_time = 0;
        shared_settings_->Set(settings_);
    }
    retry_bound_ = kFirstRetrySeconds;
    attempt_ = 1;
    StartAttempt(firstUse);
}

void CVendraEngine::AfterAttempt()
{
    switch (outcome_) {
    case AttemptOutcome::Connected:
        phase_ = ScanPhase::Ticking;
        last_heartbeat_ = last_keep_alive_ = context_.clock->SteadySeconds();
        next_tick_ = 0;
        slept_ = false;
        if (std::exchange(reconnecting_since_, -1) >= 0 && reconnect_watch_)
            reconnect_watch_(0);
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
    if (reconnect_watch_)
        reconnect_watch_(std::max<int64_t>(1, context_.clock->SteadyMs() - reconnecting_since_));
    const int64_t steps = retry_bound_ * 1000 / kRetryStepMs;
    const int64_t delayMs = context_.random(0, steps) * kRetryStepMs;
    log_.Write("重新连接失败，" + SecondsText(delayMs) + "秒后第" + std::to_string(attempt_) + "次重试...");
    phase_ = ScanPhase::RetryWait;
    retry_at_ = context_.clock->SteadyMs() + delayMs;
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
    retry_bound_ = std::min(retry_bound_ * 2, kMaxRetrySeconds);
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
    wake_armed_ = false;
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
    ReportStartTimes();
    ScheduleTick(kRunningTickMs, QuietUntilMs());
}

void CVendraEngine::ScheduleTick(int64_t periodMs, int64_t quietUntilMs)
{
    const int64_t now = context_.clock->SteadyMs();
    // Woken early from a sleep: this tick stands on the grid point it was
    // woken for, so the ticks go on as if none had been skipped.
    if (std::exchange(slept_, false) && next_tick_ > now)
        next_tick_ = now / kTickGridMs * kTickGridMs;
    // One period after the last tick was due; a tick that came late (or the
    // first of a session) starts the period again from now, on the grid.
    next_tick_ += periodMs;
    if (next_tick_ <= now)
        next_tick_ = (now + periodMs + kTickGridMs - 1) / kTickGridMs * kTickGridMs;
    // The grid point at or before the moment: a tick there runs a little
    // after it, as the ticks of a burst do, so a timed event due a few ms
    // past the grid point is served by it, as by a tick every period.
    const int64_t wakeAt = quietUntilMs / kTickGridMs * kTickGridMs;
    if (wakeAt > next_tick_) {
        // Armed before the last look, so that news after it wakes the tick.
        wake_armed_ = true;
        if (OutsideNews()) {
            wake_armed_ = false;
        } else {
            slept_ = true;
            next_tick_ = wakeAt;
        }
    }
    strand_.RunAt(next_tick_);
}

int64_t CVendraEngine::QuietUntilMs() const
{
    const int64_t round = session_->IdleUntilMs();
    if (round == 0 || marks_.awaiting_first_step)
        return 0;
    const int64_t heartbeat = (last_heartbeat_ + kHeartbeatSeconds) * 1000;
    const int64_t keepAlive = (last_keep_alive_ + kKeepAliveSeconds + 1) * 1000;
    return std::min({round, heartbeat, keepAlive});
}

bool CVendraEngine::OutsideNews()
{
    return run_state.load() != EngineRunState::Running || reconnect_requested.load() ||
           reset_bad_welcomes.load() || connection_lost_.load() || socket_->HasNews() ||
           shared_settings_->ChangedSince(settings_version_);
}

void CVendraEngine::EndScan()
{
    phase_ = ScanPhase::Ending;
    run_state = EngineRunState::Stopped;
    ending_ = true;
    keep_alive_cancel_ = true;
    if (context_.governor != nullptr)
        context_.governor->WithdrawAll(uin);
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
    session_->ShareScenes(scenes_);
}

void CVendraEngine::StartConnect()
{
    // The connect waits on the read loop, no thread held: a blocking thread
    // held for each would cap the sessions started a second at the pool's
    // size over the server's round trip.
    const uint64_t connect = ++connects_;
    pending_connect_ = connect;
    if (socket_->StartConnect(server_ip, context_.proxy_port, [this, connect] {
            // Cleared beside the strand, which waits for it: the engine
            // cannot end while the read loop still holds this. An end
            // that comes after a stop closed the connect clears nothing.
            strand_.Beside([this, connect] {
                uint64_t expected = connect;
                pending_connect_.compare_exchange_strong(expected, 0);
                strand_.RunNow();
            });
        }))
        return;
    pending_connect_ = 0;
}

int CVendraEngine::ConnectServer(bool sayFailure)
{
    if (!socket_->FinishConnect()) {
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
    // On a driver no thread waits for the answer. Its end is told beside
    // the strand, which waits for it: the engine cannot go meanwhile.
    try {
        if (context_.login->KeepAliveThen(uin, skey, keep_alive_cancel_,
                                          [this](int) { strand_.Beside([this] { EndKeepAlive(); }); }))
            return;
    } catch (...) {
        // Not started: the scan's end must not wait for it.
        keep_alive_running_ = false;
        return;
    }
    strand_.Beside([this] {
        try {
            context_.login->KeepAlive(uin, skey, keep_alive_cancel_);
        } catch (...) {
            // A keep-alive that failed only leaves the web session to age.
        }
        EndKeepAlive();
    });
}

void CVendraEngine::EndKeepAlive()
{
    keep_alive_running_ = false;
    if (ending_)
        strand_.RunNow();
}

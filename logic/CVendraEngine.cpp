#include "logic/CVendraEngine.h"

#include "base/AccountPanel.h"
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
// Reconnection retries wait 5 s, then twice as long each time, up to 5 min.
constexpr int64_t kFirstRetrySeconds = 5;
constexpr int64_t kMaxRetrySeconds = 300;
constexpr size_t kKeptBatchBytes = 64 * 1024;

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
      scenes_(std::make_shared<SceneStore>())
{
    if (!context_.resolve)
        context_.resolve = ResolveIPv4;
}

CVendraEngine::~CVendraEngine()
{
    // The scan thread may still be inside a long web request or a connect
    // that an earlier, bounded Stop gave up on: it uses this object until it
    // returns, so the engine must not go before it.
    run_state = EngineRunState::Stopped;
    scan_thread.WaitPumping(context_.pump, 0);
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
    if (run_state.load() != EngineRunState::Stopped || shared_settings_ == nullptr || scan_thread.Running())
        return -1;
    // Running before the thread exists, so that a stop pressed while the
    // thread is still setting up is not overwritten by it.
    run_state = EngineRunState::Running;
    if (!scan_thread.Start([this] { ScanThreadProc(this); })) {
        run_state = EngineRunState::Stopped;
        return -1;
    }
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
    run_state = EngineRunState::Stopped;
    return scan_thread.WaitPumping(context_.pump, maxRounds);
}

void CVendraEngine::RequestReconnect()
{
    log_.Write("准备重新连接服务器...");
    reconnect_requested = true;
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

int CVendraEngine::ScanThreadProc(CVendraEngine* engine)
{
    // Nothing may escape the thread's body: an exception here would end the
    // whole program, every other account with it.
    try {
        engine->RunScan();
    } catch (const std::exception& e) {
        engine->log_.Write(std::string("扫描出错：") + e.what());
    } catch (...) {
        engine->log_.Write("扫描出错：未知错误");
    }
    engine->run_state = EngineRunState::Stopped;
    engine->StopKeepAlive();
    engine->CloseSocket();
    if (engine->panel_ != nullptr)
        engine->panel_->OnScanEnded();
    return 0;
}

void CVendraEngine::RunScan()
{
    for (bool first = true; RunSession(first); first = false) {
    }
}

bool CVendraEngine::RunSession(bool firstOfScan)
{
    ResetSession();
    RefreshSettings();
    if (settings_.first_time != 0) {
        settings_.first_time = 0;
        shared_settings_->Set(settings_);
        if (panel_ != nullptr)
            panel_->ShowFirstUseSettings(settings_);
    }
    MarkRunning();
    return OpenConnection(firstOfScan) && TickLoop();
}

bool CVendraEngine::OpenConnection(bool firstOfScan)
{
    int64_t delay = kFirstRetrySeconds;
    for (int attempt = 1;; ++attempt) {
        const bool retry = !firstOfScan && settings_.auto_connect != 0;
        const int fetched = FetchLoginInfo();
        if (fetched != 0 && !retry)
            log_.Write("获取登录信息失败！请重新点开始扫描再试！");
        if (run_state.load() == EngineRunState::Stopped)
            return false;
        if (fetched == 0 && ConnectServer(!retry) == 0)
            return true;
        if (!retry)
            return false;
        log_.Write("重新连接失败，" + std::to_string(delay) + "秒后第" + std::to_string(attempt) + "次重试...");
        if (!WaitUnlessStopped(delay))
            return false;
        delay = std::min(delay * 2, kMaxRetrySeconds);
        RefreshSettings();
    }
}

bool CVendraEngine::WaitUnlessStopped(int64_t seconds)
{
    IClock& clock = *context_.clock;
    const int64_t end = clock.NowMs() + seconds * 1000;
    while (run_state.load() != EngineRunState::Stopped) {
        const int64_t left = end - clock.NowMs();
        if (left <= 0)
            return true;
        clock.SleepMs(std::min(left, kRunningTickMs));
    }
    return false;
}

void CVendraEngine::MarkRunning()
{
    // Every session runs, also one that follows a reconnection while paused;
    // only a stop that came meanwhile is kept.
    EngineRunState expected = EngineRunState::Paused;
    run_state.compare_exchange_strong(expected, EngineRunState::Running);
}

bool CVendraEngine::TickLoop()
{
    IClock& clock = *context_.clock;
    int64_t lastHeartbeat = clock.NowSeconds();
    int64_t lastKeepAlive = lastHeartbeat;
    for (;;) {
        if (run_state.load() == EngineRunState::Stopped)
            return false;
        // Packets were lost to a flood, or to the bound while paused: the
        // session's state is incomplete, so it starts over once running.
        if (run_state.load() == EngineRunState::Running && socket_->TakeOverflow()) {
            log_.Write("收到的数据过多，正在重新加载...");
            session_->RequestReload();
        }
        if (reconnect_requested.exchange(false) || session_->reload_requested != 0) {
            session_->reload_requested = 0;
            CloseSocket();
            return true;
        }
        RefreshSettings();
        if (reset_bad_welcomes.exchange(false))
            session_->bad_welcomes = 0;
        if (clock.NowSeconds() - lastHeartbeat >= kHeartbeatSeconds) {
            lastHeartbeat = clock.NowSeconds();
            session_->SendHeartbeat();
        }
        if (clock.NowSeconds() - lastKeepAlive > kKeepAliveSeconds) {
            StartKeepAlive();
            lastKeepAlive = clock.NowSeconds();
        }
        if (run_state.load() == EngineRunState::Paused) {
            clock.SleepMs(kPausedTickMs);
        } else {
            session_->Step();
            DrainPackets();
            clock.SleepMs(kRunningTickMs);
        }
    }
}

void CVendraEngine::RefreshSettings()
{
    shared_settings_->Refresh(settings_, settings_version_);
}

void CVendraEngine::ResetSession()
{
    session_.reset();
    socket_ = std::make_unique<CVendraSock>(panel_);
    session_ = std::make_unique<GameSession>(*context_.game_data);
    session_->state.scenes = scenes_;
    session_->SetConnection(socket_.get());
    session_->SetSettings(&settings_);
    session_->SetClock(context_.clock);
    session_->SetGameClock(&game_clock_);
    session_->SetPanel(panel_);
    session_->SetPages(pages_);
}

int CVendraEngine::FetchLoginInfo()
{
    if (context_.resolve(context_.proxy_host, server_ip) != 0)
        return -1;
    GameKeys keys;
    if (context_.login->FetchKeys(uin, skey, keys) != 0)
        return -1;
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
    session_->round_step = kStepAwaitPlayer;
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
    // A rare large batch (a long friend list) need not stay with the account.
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
    if (keep_alive_thread_.Running())
        return;
    keep_alive_cancel_ = false;
    keep_alive_thread_.Start([this] { context_.login->KeepAlive(uin, skey, keep_alive_cancel_); });
}

void CVendraEngine::StopKeepAlive()
{
    keep_alive_cancel_ = true;
    keep_alive_thread_.WaitPumping(nullptr, 0);
}

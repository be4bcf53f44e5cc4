// The engine's session start: the first-use settings, the key fetch and the
// connection, each stage that reaches out after its turn at the governor.
#include "logic/CVendraEngine.h"

#include "net/CVendraSock.h"
#include "session/AccountPanel.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"

#include <exception>

void CVendraEngine::StartAttempt(bool firstUse)
{
    phase_ = ScanPhase::Connecting;
    retry_ = !first_of_scan_ && settings_.auto_connect != 0;
    // The dialog waits for the user, so it comes off the pool, and before
    // any turn, which it would hold for as long.
    marks_.awaiting_first_step = false;
    Mark(marks_.asked);
    if (firstUse && panel_ != nullptr)
        return RunStage(AttemptStage::Settings, [this] { panel_->ShowFirstUseSettings(settings_); });
    AskTurn(GovernedKind::KeyFetch, AttemptStage::KeyTurn);
}

void CVendraEngine::ContinueAttempt()
{
    if (stage_threw_) {
        stage_threw_ = false;
        outcome_ = AttemptOutcome::Threw;
        return AfterAttempt();
    }
    switch (stage_) {
    case AttemptStage::Settings:
        Mark(marks_.asked);
        return AskTurn(GovernedKind::KeyFetch, AttemptStage::KeyTurn);
    case AttemptStage::KeyTurn:
        if (TurnReady()) {
            Mark(marks_.key_granted);
            RunStage(AttemptStage::Keys, [this] {
                Mark(marks_.key_began);
                FetchStage();
            });
        }
        return;
    case AttemptStage::Keys:
        if (keys_pending_.load())
            return;
        Mark(marks_.keys_done);
        return EndKeysStage();
    case AttemptStage::ConnectTurn:
        if (TurnReady()) {
            Mark(marks_.connect_granted);
            stage_ = AttemptStage::Connect;
            StartConnect();
            return ContinueAttempt();
        }
        return;
    case AttemptStage::Connect:
        if (pending_connect_.load() != 0)
            return StopConnecting();
        connected_ = ConnectServer(!retry_) == 0;
        return EndConnectStage();
    }
}

void CVendraEngine::AskTurn(GovernedKind kind, AttemptStage waiting)
{
    stage_ = waiting;
    turn_granted_ = false;
    if (context_.governor == nullptr) {
        turn_granted_ = true;
        return ContinueAttempt();
    }
    context_.governor->Request(
        kind, uin,
        [this] {
            turn_granted_ = true;
            strand_.RunNow();
        },
        [this](int64_t seconds) { Hold(seconds); });
}

bool CVendraEngine::TurnReady()
{
    if (run_state.load() == EngineRunState::Stopped) {
        outcome_ = AttemptOutcome::Stopped;
        AfterAttempt();
        return false;
    }
    if (!turn_granted_.load())
        return false;
    if (held_.exchange(false) && panel_ != nullptr)
        panel_->SetStatus("正在工作");
    return true;
}

void CVendraEngine::RunStage(AttemptStage stage, std::function<void()> job)
{
    stage_ = stage;
    strand_.Block([this, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& e) {
            failure_ = e.what();
            stage_threw_ = true;
        } catch (...) {
            failure_ = "未知错误";
            stage_threw_ = true;
        }
        strand_.RunNow();
    });
}

void CVendraEngine::FetchStage()
{
    if (context_.resolve(context_.proxy_host, server_ip) != 0) {
        fetch_result_ = -1;
        return;
    }
    // A source that waits for the services without a thread gets the
    // requests: a blocking thread held for each would cap the sessions
    // started a second at the pool's size over the services' answer time.
    keys_pending_ = true;
    if (context_.login->FetchKeysThen(uin, skey, [this](int result, const GameKeys& keys) {
            fetch_result_ = result;
            fetch_keys_ = keys;
            // Cleared beside the strand, which waits for it: the engine
            // cannot end while the driver still holds this.
            strand_.Beside([this] {
                keys_pending_ = false;
                strand_.RunNow();
            });
        }))
        return;
    keys_pending_ = false;
    fetch_result_ = context_.login->FetchKeys(uin, skey, fetch_keys_);
}

int CVendraEngine::AcceptKeys(int fetched, const GameKeys& keys)
{
    if (fetched != 0)
        return fetched;
    session_->SetOwnUid(keys.uid);
    {
        std::lock_guard lock(keys_lock_);
        keys_ = keys;
    }
    log_.Write("获取登录信息成功");
    return 0;
}

void CVendraEngine::EndKeysStage()
{
    fetched_ = AcceptKeys(fetch_result_, fetch_keys_);
    if (fetched_ != 0 && fetched_ != kLoginKeyExpired && !retry_)
        log_.Write("获取登录信息失败！请重新点开始扫描再试！");
    // No retry brings back a login that the services no longer take, and
    // it says nothing of the services.
    if (fetched_ == kLoginKeyExpired) {
        Report(GovernedKind::KeyFetch, GovernedOutcome::OwnFault());
        outcome_ = AttemptOutcome::LoginExpired;
        return AfterAttempt();
    }
    Report(GovernedKind::KeyFetch, fetched_ == 0 ? GovernedOutcome::Ok() : GovernedOutcome::Failed(fetched_));
    if (run_state.load() == EngineRunState::Stopped)
        outcome_ = AttemptOutcome::Stopped;
    else if (fetched_ != 0)
        outcome_ = AttemptOutcome::Failed;
    else
        return AskTurn(GovernedKind::GameConnect, AttemptStage::ConnectTurn);
    AfterAttempt();
}

void CVendraEngine::StopConnecting()
{
    // A stop need not wait out a server that leaves the connect unanswered:
    // closing ends the wait, and the turn is withdrawn with the scan.
    if (run_state.load() != EngineRunState::Stopped)
        return;
    CloseSocket();
    pending_connect_ = 0;
    outcome_ = AttemptOutcome::Stopped;
    AfterAttempt();
}

void CVendraEngine::EndConnectStage()
{
    Report(GovernedKind::GameConnect,
           connected_ ? GovernedOutcome::Ok() : GovernedOutcome::Failed(socket_->LastError()));
    outcome_ = connected_ ? AttemptOutcome::Connected : AttemptOutcome::Failed;
    Mark(marks_.connected);
    marks_.awaiting_first_step = connected_ && context_.start_watch != nullptr;
    AfterAttempt();
}

void CVendraEngine::Report(GovernedKind kind, GovernedOutcome outcome)
{
    if (context_.governor != nullptr)
        context_.governor->Done(kind, uin, outcome);
}

void CVendraEngine::Hold(int64_t seconds)
{
    const std::string text = "服务器维护中，" + std::to_string(seconds) + "秒后重试";
    // One line when the wait begins; the status alone follows the countdown.
    if (!held_.exchange(true))
        log_.Write(text);
    if (panel_ != nullptr)
        panel_->SetStatus(text);
}

void CVendraEngine::Mark(int64_t& at)
{
    if (context_.start_watch != nullptr)
        at = context_.clock->SteadyMs();
}

void CVendraEngine::ReportStartTimes()
{
    // Only the first round step of a session that connected is reported.
    if (!marks_.awaiting_first_step || session_->RoundStep() <= kStepAwaitPlayer)
        return;
    marks_.awaiting_first_step = false;
    const StartMarks& m = marks_;
    SessionStartTimes times;
    times.key_turn = m.key_granted - m.asked;
    times.key_queue = m.key_began - m.key_granted;
    times.keys = m.keys_done - m.key_began;
    times.connect_turn = m.connect_granted - m.keys_done;
    times.connect = m.connected - m.connect_granted;
    times.first_step = context_.clock->SteadyMs() - m.connected;
    context_.start_watch->OnSessionStarted(times);
}

#include "logic/CAccountRunner.h"

#include "login/CSessionKeys.h"
#include "net/HttpMulti.h"

#include <MsePacket.pb.h>

namespace {

constexpr const char* kLogFileFailed = "日志文件无法写入：";
constexpr const char* kHistoryNews = "收益记录：";

} // namespace

CAccountRunner::CAccountRunner(const AccountContext& context, uint32_t uin, const std::string& skey,
                               const AccountSettings& settings, IAccountView& view)
    : uin_(uin), view_(view), settings_(settings), log_file_(*context.clock),
      notices_(context.notices, uin, view.Pages(), context.reconnect_alarm_ms),
      recorder_(uin, *context.clock, context.rounds)
{
    if (!context.work_dir.empty())
        log_file_.Open(context.work_dir, uin);
    ILoginInfoSource* keys = context.keys;
    if (keys == nullptr) {
        own_keys_ = std::make_unique<CSessionKeys>(context.endpoints, keys_log_, &HttpMulti::Shared());
        keys = own_keys_.get();
    }
    EngineContext engine{context, keys, context.endpoints.game_proxy.host, context.endpoints.game_proxy.port};
    engine_ = std::make_unique<CVendraEngine>(std::move(engine));
    engine_->Bind(uin, skey, this, &settings_, &notices_);
    engine_->SetSessionEvents(*this);
    engine_->SetReconnectWatch([this](int64_t failingMs) { notices_.ReconnectFailing(failingMs); });
    // The lines still reach the view; the user hears why the file stays empty.
    if (const std::string failure = log_file_.TakeFailure(); !failure.empty())
        ReportProblem(kLogFileFailed + failure);
}

CAccountRunner::~CAccountRunner()
{
    // Logout and program end stop the scan without a log line.
    stop_asked_ = true;
    engine_->Stop(0);
}

void CAccountRunner::ToggleScan()
{
    switch (engine_->RunState()) {
    case EngineRunState::Stopped:
        // Every key fetch would be refused: the user is told again instead.
        if (login_expired_) {
            AppendLog(std::string(kLoginExpiredStatus) + "！");
            view_.OfferLogin();
            break;
        }
        // The look first: a scan that ends at once shows its end after it.
        SetStatus("正在工作");
        view_.SetStartCaption("暂停");
        view_.EnableStop(true);
        stop_asked_ = false;
        engine_->Start();
        break;
    case EngineRunState::Paused:
        SetStatus("正在工作");
        AppendLog("继续扫描");
        view_.SetStartCaption("暂停");
        engine_->Resume();
        break;
    case EngineRunState::Running:
        SetStatus("暂停扫描");
        AppendLog("暂停扫描");
        view_.SetStartCaption("继续");
        engine_->Pause();
        if (std::this_thread::get_id() != ui_thread_) {
            view_.TellScanStoppedByItself("暂停扫描");
            notices_.Tell(NoticeKind::PausedForWelcomes);
        }
        break;
    }
}

void CAccountRunner::StopScan()
{
    if (engine_->RunState() == EngineRunState::Stopped)
        return;
    AppendLog("正在结束扫描……");
    stop_asked_ = true;
    engine_->Stop();
    ShowStopped();
}

void CAccountRunner::OnScanEnded()
{
    // A lost connection has ended its round already; what is still open
    // ends with the scan.
    recorder_.EndRound(stop_asked_ ? RoundEnd::Stopped : RoundEnd::Error);
    TellHistoryNews();
    // Before the end's own line: the line that says why.
    const std::string reason = LastLine();
    ShowStopped();
    if (stop_asked_)
        return;
    view_.TellScanStoppedByItself("扫描结束");
    if (!login_expired_)
        notices_.Tell(NoticeKind::ScanFailed, reason);
}

void CAccountRunner::OnLoginExpired()
{
    login_expired_ = true;
    notices_.Tell(NoticeKind::LoginExpired);
}

void CAccountRunner::ShowStopped()
{
    AppendLog("扫描结束!");
    SetStatus(login_expired_ ? kLoginExpiredStatus : "扫描结束");
    view_.SetStartCaption("开始扫描");
    view_.EnableStop(false);
    if (login_expired_)
        view_.OfferLogin();
}

void CAccountRunner::Relogin(const std::string& skey)
{
    // The scan that found the login expired may still be closing.
    engine_->Stop();
    engine_->SetLoginKey(skey);
    login_expired_ = false;
    SetStatus("登录成功,请点击<开始扫描>");
}

void CAccountRunner::AppendLog(const std::string& text)
{
    // One lock over stamping and showing, so that the view gets the lines in
    // the order of their stamps and of the file.
    std::string failure;
    {
        std::lock_guard guard(log_lock_);
        view_.AppendLog(log_file_.Append(text));
        failure = log_file_.TakeFailure();
        last_line_ = text;
    }
    // Told once per failure: the report's own line fails quietly.
    if (!failure.empty())
        ReportProblem(kLogFileFailed + failure);
}

void CAccountRunner::ReportProblem(const std::string& text)
{
    AppendLog(text);
    SetStatus(text);
}

void CAccountRunner::ReportProblem(const std::string& text, NoticeKind kind, const std::string& reason)
{
    ReportProblem(text);
    notices_.Tell(kind, reason);
}

std::string CAccountRunner::LastLine()
{
    std::lock_guard guard(log_lock_);
    return last_line_;
}

void CAccountRunner::SetStatus(const std::string& text)
{
    {
        std::lock_guard guard(status_lock_);
        status_ = text;
    }
    view_.ShowStatus(text);
}

std::string CAccountRunner::Status() const
{
    std::lock_guard guard(status_lock_);
    return status_;
}

void CAccountRunner::ApplySettings(const AccountSettings& settings)
{
    settings_.Set(settings);
}

void CAccountRunner::SetAutoConnect(bool on)
{
    settings_.Update([on](AccountSettings& settings) { settings.auto_connect = on ? 1 : 0; });
}

std::optional<MseMapInfo> CAccountRunner::StoredScene(int index) const
{
    return engine_->StoredScene(index);
}

StatsTexts CAccountRunner::InitialStats()
{
    return {"金币：", "经验：", "完美迎宾/迎宾：", "口碑："};
}

StatsTexts CAccountRunner::FormatStats(const WelcomeStats& stats)
{
    return {"金币：" + std::to_string(stats.gold), "经验：" + std::to_string(stats.exp),
            "完美迎宾/迎宾：" + std::to_string(stats.perfect) + "/" + std::to_string(stats.welcomes),
            "口碑：" + std::to_string(stats.praise)};
}

void CAccountRunner::ShowStats(const WelcomeStats& stats)
{
    view_.ShowStats(FormatStats(stats));
}

void CAccountRunner::OnSessionEvent(const SessionEvent& event)
{
    recorder_.OnEvent(event);
    TellHistoryNews();
}

// The history is the program's, its news the account's whose round came
// next: said once, like a log file that cannot be written.
void CAccountRunner::TellHistoryNews()
{
    if (const std::string news = recorder_.TakeSinkNews(); !news.empty())
        ReportProblem(kHistoryNews + news, NoticeKind::HistoryUnwritable, news);
}

void CAccountRunner::OnConnectionLost()
{
    const bool reconnect = settings_.Get().auto_connect != 0;
    recorder_.OnConnectionLost(reconnect);
    TellHistoryNews();
    if (reconnect)
        engine_->RequestReconnect();
    else {
        view_.ShowStatus("断开连接"); // the list only: the status text stays
        notices_.Tell(NoticeKind::ConnectionLost);
    }
}

void CAccountRunner::ShowFirstUseSettings(AccountSettings& settings)
{
    view_.ShowFirstUseSettings(settings);
    settings_.Set(settings);
}

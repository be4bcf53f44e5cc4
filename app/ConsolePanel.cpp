/*
 * Prints an account's log lines and status texts on standard output, and turns a lost connection
 * or a scan toggle into calls on the attached engine.
 */
#include "app/ConsolePanel.h"

#include "config/AccountSettings.h"
#include "logic/CVendraEngine.h"

#include <cstdio>
#include <mutex>

namespace {

void PrintLine(const std::string& line)
{
    // One lock for every panel in the process, so a line and its newline are not split by another
    // thread's output.
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

ConsolePanel::ConsolePanel(IClock& clock, uint32_t uin) : log_(clock)
{
    if (log_.Open(".", uin) != 0)
        PrintLine("(the activity log file cannot be written; lines are only shown)");
}

void ConsolePanel::Attach(CVendraEngine* engine, AccountSettings* settings)
{
    engine_ = engine;
    settings_ = settings;
}

void ConsolePanel::AppendLog(const std::string& text)
{
    PrintLine(log_.Append(text));
}

void ConsolePanel::SetStatus(const std::string& text)
{
    PrintLine("  <" + text + ">");
}

void ConsolePanel::OnConnectionLost()
{
    // Attach sets both pointers together, so null settings stand for a panel not yet attached, and
    // the engine pointer is not tested.
    if (settings_ == nullptr)
        return;
    if (settings_->auto_connect != 0)
        engine_->RequestReconnect();
    else
        SetStatus("断开连接");
}

void ConsolePanel::ToggleScan()
{
    if (engine_->RunState() == EngineRunState::Running) {
        AppendLog("暂停扫描");
        engine_->Pause();
    } else if (engine_->RunState() == EngineRunState::Paused) {
        AppendLog("继续扫描");
        engine_->Resume();
    }
}

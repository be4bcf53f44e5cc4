/*
 * Cleans each line and passes it to the current panel, with one mutex covering both the hand-over
 * and a change of panel.
 */
#include "base/LogChannel.h"

#include "base/LogSink.h"
#include "base/PeerText.h"
#include "base/TextFormat.h"

#include <cstdarg>

void LogChannel::SetPanel(ILogSink* panel)
{
    std::lock_guard<std::mutex> guard(lock_);
    panel_ = panel;
}

void LogChannel::Write(const std::string& text)
{
    // Lines often carry names from the server; a line stays one line.
    const std::string line = WithoutControls(text);
    // AppendLog runs under this lock, so once SetPanel returns, no call from here to the earlier
    // panel is still going on. A panel that wrote to the same channel from AppendLog would
    // deadlock.
    std::lock_guard<std::mutex> guard(lock_);
    if (panel_ != nullptr)
        panel_->AppendLog(line);
}

void LogChannel::Writef(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatList(format, args);
    va_end(args);
    Write(text);
}

#include "base/LogChannel.h"

#include "base/AccountPanel.h"
#include "base/PeerText.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void LogChannel::SetPanel(IAccountPanel* panel)
{
    std::lock_guard<std::mutex> guard(lock_);
    panel_ = panel;
}

void LogChannel::Write(const std::string& text)
{
    // Lines often carry names from the server; a line stays one line.
    const std::string line = WithoutControls(text);
    std::lock_guard<std::mutex> guard(lock_);
    if (panel_ != nullptr)
        panel_->AppendLog(line);
}

void LogChannel::Writef(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    Write(std::string(text.data(), static_cast<size_t>(length)));
}

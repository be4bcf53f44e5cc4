#pragma once
// How every part outside the window side writes a line to an account's
// activity log. The panel stamps the line, shows it and appends it to the
// account's log file.

#include <mutex>
#include <string>

class ILogSink;

class LogChannel {
public:
    explicit LogChannel(ILogSink* panel = nullptr) : panel_(panel) {}
    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    void SetPanel(ILogSink* panel);
    // Hands text (UTF-8, without time stamp) to the panel; dropped while no
    // panel is set.
    void Write(const std::string& text);
    // Write with printf formatting.
    void Writef(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::mutex lock_;
    ILogSink* panel_;
};

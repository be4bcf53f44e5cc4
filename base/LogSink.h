#pragma once
// Where an account's activity log lines go: the account panel, or a test's
// recording fake. Calls may come from any thread. Texts are UTF-8.

#include <string>

class ILogSink {
public:
    virtual ~ILogSink() = default;

    // One activity log line, without its time stamp.
    virtual void AppendLog(const std::string& text) = 0;
};

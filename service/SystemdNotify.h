#pragma once
// What the service tells systemd through sd_notify: ready, its status
// line, the watchdog's keep-alive, stopping. Without NOTIFY_SOCKET (not
// started by systemd) every call does nothing.

#include <cstdint>
#include <string>

class SystemdNotify {
public:
    SystemdNotify();

    void Ready(const std::string& status);
    // Sent only when it differs from the last one sent.
    void Status(const std::string& status);
    void Watchdog() const;
    void Stopping() const;

    // How often the watchdog wants to hear from us: half its WatchdogSec,
    // in milliseconds; 0 when no watchdog is set.
    int64_t WatchdogIntervalMs() const { return watchdog_interval_ms_; }

private:
    int64_t watchdog_interval_ms_ = 0;
    std::string last_status_;
};

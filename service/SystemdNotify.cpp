/*
 * Sends the service's state to systemd and remembers the last status text to leave out repeats.
 */
#include "service/SystemdNotify.h"

#include <systemd/sd-daemon.h>

SystemdNotify::SystemdNotify()
{
    uint64_t usec = 0;
    // Microseconds to half as many milliseconds: 30000000 gives 15000, which leaves room for a
    // late round.
    if (sd_watchdog_enabled(0, &usec) > 0)
        watchdog_interval_ms_ = static_cast<int64_t>(usec / 2000);
}

void SystemdNotify::Ready(const std::string& status)
{
    // Remembered here too, so the loop's first round does not repeat it.
    last_status_ = status;
    sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
}

void SystemdNotify::Status(const std::string& status)
{
    if (status == last_status_)
        return;
    last_status_ = status;
    sd_notify(0, ("STATUS=" + status).c_str());
}

void SystemdNotify::Watchdog() const
{
    if (watchdog_interval_ms_ > 0)
        sd_notify(0, "WATCHDOG=1");
}

void SystemdNotify::Stopping() const
{
    sd_notify(0, "STOPPING=1");
}

/*
 * Starts the service and runs its loop, in which one poll waits for signals and for the queue that
 * carries API tasks and status wake-ups. Signals are blocked first; then the startup data, the
 * accounts' owner and the control API come up, the accounts log in, and readiness is reported. At
 * the end the queue closes before the API stops, so that no API thread keeps waiting for a task
 * nobody will run, and the scans stop last.
 */
#include "service/ServiceMain.h"

#include "base/UniqueFd.h"
#include "service/ControlApi.h"
#include "service/JournalLog.h"
#include "service/ServiceAccounts.h"
#include "service/ServiceQueue.h"
#include "service/SystemdNotify.h"
#include "startup/StartupData.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The signals the service waits for in its loop instead of in a handler.
// Blocked before any thread starts, so that every thread inherits the mask
// and only the signalfd sees them.
UniqueFd BlockServiceSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return UniqueFd(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
}

// The signal that came, or 0.
int TakeSignal(int fd)
{
    signalfd_siginfo info{};
    // The descriptor does not block, so a read with no signal pending fails and gives 0.
    return ::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
}

// A steady clock, so that setting the system time cannot shift the watchdog's deadline.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Service {
public:
    Service(StartupData& startup, SystemdNotify& notify)
        : notify_(notify), accounts_(startup.Config(), startup.Accounts(), [this] { queue_.Wake(); })
    {
    }

    ServiceQueue& Queue() { return queue_; }
    ServiceAccounts& Accounts() { return accounts_; }

    // Until SIGTERM or SIGINT.
    void Loop(int signals)
    {
        const int64_t watchdog = notify_.WatchdogIntervalMs();
        int64_t lastWatchdog = NowMs();
        for (;;) {
            pollfd fds[] = {{signals, POLLIN, 0}, {queue_.Fd(), POLLIN, 0}};
            // Sleeps until the next keep-alive is due: with an interval of 15000 ms and the last
            // one 4000 ms ago, 11000 ms. An overdue one gives 0, and without a watchdog -1 waits
            // for events alone.
            const int64_t wait = watchdog > 0 ? std::max<int64_t>(0, lastWatchdog + watchdog - NowMs()) : -1;
            if (::poll(fds, 2, static_cast<int>(wait)) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & POLLIN) {
                const int signal = TakeSignal(signals);
                // Leaves without draining; tasks already queued still run when End closes the
                // queue.
                if (signal == SIGTERM || signal == SIGINT)
                    break;
                if (signal == SIGHUP)
                    Reload();
            }
            if (fds[1].revents & POLLIN)
                queue_.Drain();
            // Done on every round, so a view's bare Wake is enough to bring a changed state to
            // systemd.
            notify_.Status(accounts_.StatusLine());
            if (watchdog > 0 && NowMs() - lastWatchdog >= watchdog) {
                notify_.Watchdog();
                lastWatchdog = NowMs();
            }
        }
    }

    void End()
    {
        journal::Line(journal::kNotice, "stopping every scan");
        notify_.Stopping();
        // Runs the tasks still waiting, so the accounts must exist until this is done.
        queue_.Close();
    }

private:
    void Reload()
    {
        journal::Line(journal::kNotice, "SIGHUP: reading config.xml again");
        std::string error;
        if (!accounts_.Reload(error))
            journal::Line(journal::kError, "config.xml stays as it was: " + error);
    }

    SystemdNotify& notify_;
    ServiceQueue queue_; // before the accounts, whose views wake it
    ServiceAccounts accounts_;
};

} // namespace

int RunService(const ServiceOptions& options)
{
    const UniqueFd signals = BlockServiceSignals();
    if (!signals.Valid()) {
        journal::Line(journal::kError, "vendra: signalfd failed");
        return 1;
    }
    std::string error;
    StartupData startup;
    if (startup.Load({options.speed}, error) != 0) {
        journal::Line(journal::kError, "vendra: " + error);
        return 1;
    }
    journal::Line(journal::kNotice, std::string("Kestrune service started; world: ") +
                                        (startup.EmbeddedWorldRunning() ? "embedded" : "the real game servers"));
    SystemdNotify notify;
    // The API gets the service's queue and accounts, so it is declared later and destroyed first,
    // also on the early return.
    Service service(startup, notify);
    ControlApi api(service.Queue(), service.Accounts());
    // Started before any login, so an address that cannot be used ends the start with no account
    // playing.
    if (api.Start(options.api_host, options.api_port, error) != 0) {
        journal::Line(journal::kError, "vendra: control API: " + error);
        return 1;
    }
    // The logins run on this thread; tasks queued meanwhile wait until Loop drains them.
    service.Accounts().Apply();
    notify.Ready(service.Accounts().StatusLine());
    service.Loop(signals.Get());
    service.End();
    api.Stop();
    service.Accounts().StopAll();
    journal::Line(journal::kNotice, "Kestrune service ended");
    return 0;
}

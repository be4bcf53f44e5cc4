#pragma once
// The one gate between every account of the process and the outside: web
// logins, key fetches and game connections each take a turn here. A turn
// is granted at a rate and with a bound on how many run at once, in a fair
// queue (one waiting turn per account and kind, first come first served),
// so that an account that keeps failing goes to the back each time.
//
// Each kind is one service with a breaker: when most recent attempts from
// several accounts fail the same way, the service is taken to be down.
// Accounts then wait in the queue and a single probe tries at growing
// intervals; once one gets through, the queue drains over about a minute
// instead of all at once. A fault of one account (its login refused) is
// never reported here as a service's.
//
// It runs as a strand of the scheduler, on the scheduler's clock.

#include "base/TaskScheduler.h"
#include "config/ConnectionLimits.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>

enum class GovernedKind { WebLogin = 0, KeyFetch = 1, GameConnect = 2 };
constexpr int kGovernedKinds = 3;

struct GovernorSettings {
    // Its `governed` is not looked at: a process without a governor has none.
    ConnectionLimits limits;
    // The breaker opens when, of the last `window` outcomes at a service,
    // at least `open_failures` failed with the same code, from at least
    // `open_accounts` accounts.
    int window = 20;
    int open_failures = 15;
    int open_accounts = 5;
    // The probe's interval: from the first, doubling up to the longest.
    int64_t first_probe_ms = 5'000;
    int64_t longest_probe_ms = 120'000;
    // After the probe got through, the accounts held back resume over this.
    int64_t resume_spread_ms = 60'000;
};

// What became of a granted turn.
struct GovernedOutcome {
    enum class Kind { Succeeded, ServiceFailed, AccountFault };
    Kind kind = Kind::Succeeded;
    // For ServiceFailed: what failed, so that like failures are counted together.
    int code = 0;

    static GovernedOutcome Ok() { return {}; }
    static GovernedOutcome Failed(int code) { return {Kind::ServiceFailed, code}; }
    static GovernedOutcome OwnFault() { return {Kind::AccountFault, 0}; }
};

class CConnectionGovernor {
public:
    // Both callbacks run under the governor's lock: they note and wake, and
    // never call the governor back.
    using Granted = std::function<void()>;
    // The service is down: seconds until the next probe. Called once per
    // probe interval for each held account, not every second.
    using Held = std::function<void(int64_t seconds)>;

    CConnectionGovernor(TaskScheduler& scheduler, GovernorSettings settings = {});
    ~CConnectionGovernor();
    CConnectionGovernor(const CConnectionGovernor&) = delete;
    CConnectionGovernor& operator=(const CConnectionGovernor&) = delete;

    // Any thread: queues the account's turn; a turn it still had waiting
    // is replaced. granted runs once the turn is due (possibly at once).
    void Request(GovernedKind kind, uint32_t account, Granted granted, Held held = {});
    // Any thread: the end of a granted turn.
    void Done(GovernedKind kind, uint32_t account, GovernedOutcome outcome);
    // Any thread: the account gives up its turn of this kind, waiting or
    // granted; after it returns no callback of that turn runs.
    void Withdraw(GovernedKind kind, uint32_t account);
    void WithdrawAll(uint32_t account);

    // Blocks the calling thread (not a scheduler thread) until the turn is
    // granted or cancel is set; true when granted (Done must follow).
    bool WaitTurn(GovernedKind kind, uint32_t account, const std::atomic<bool>& cancel);

    bool Open(GovernedKind kind) const;
    // Turns granted so far, for the benchmarks' figures.
    int64_t GrantedCount(GovernedKind kind) const;

private:
    struct Waiter {
        uint32_t account;
        Granted granted;
        Held held;
    };
    struct Result {
        uint32_t account;
        bool failed;
        int code;
    };
    struct Service {
        GovernedLimits limits;
        std::deque<Waiter> queue;
        std::unordered_set<uint32_t> running;
        double tokens = 1;
        int64_t refilled_at = 0;
        int64_t granted = 0;
        std::deque<Result> recent;
        bool open = false;
        bool probing = false;
        uint32_t prober = 0;
        int64_t probe_interval = 0;
        int64_t probe_at = 0;
        // While the queue drains after a recovery: the lower rate and its end.
        double resume_rate = 0;
        int64_t resume_until = 0;
    };

    void Pump();
    // Grants what may go now; the time it must look again, or kNever.
    int64_t Serve(Service& service, int64_t now);
    int64_t ServeOpen(Service& service, int64_t now);
    void Grant(Service& service, bool probe);
    void Refill(Service& service, int64_t now);
    double Rate(const Service& service, int64_t now) const;
    void Record(Service& service, uint32_t account, GovernedOutcome outcome, int64_t now);
    bool ShouldOpen(const Service& service) const;
    void Trip(Service& service, int64_t now);
    void Recover(Service& service, int64_t now);
    void TellHeld(Service& service, int64_t now);
    void RemoveWaiting(Service& service, uint32_t account);
    bool Releases(Service& service, uint32_t account);

    IClock& clock_;
    const GovernorSettings settings_;
    mutable std::mutex mutex_;
    std::array<Service, kGovernedKinds> services_;
    // Last member: its task uses everything above.
    TaskScheduler::Strand strand_;
};

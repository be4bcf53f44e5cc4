/*
 * Rations turns for three kinds of outside access, each with its own token bucket, bound on
 * running turns and circuit breaker. Request queues a turn and wakes the strand, whose Pump serves
 * the services and books its own next run; Done, or the Withdraw of a granted turn, frees the slot
 * and wakes it again. Outcomes passed to Done feed the breaker, which opens on like failures, lets
 * single probes through and drains the queue at a reduced rate after a success. One mutex guards
 * this state and is held while callbacks run.
 */
#include "logic/CConnectionGovernor.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>

namespace {

// Caps the bucket only where both the rate and the bound in flight are above it.
constexpr double kMostInHand = 8;

constexpr int64_t kMsPerSecond = 1000;

// The least rate at which a held queue drains, so that a handful of
// accounts is not spread over a whole minute one by one.
constexpr double kLeastResumeRate = 1;

GovernedLimits LimitsOf(const ConnectionLimits& limits, int kind)
{
    switch (static_cast<GovernedKind>(kind)) {
    case GovernedKind::WebLogin:
        return limits.web_login;
    case GovernedKind::KeyFetch:
        return limits.key_fetch;
    case GovernedKind::GameConnect:
        break;
    }
    return limits.game_connect;
}

} // namespace

CConnectionGovernor::CConnectionGovernor(TaskScheduler& scheduler, GovernorSettings settings)
    : clock_(scheduler.Clock()), settings_(settings), strand_(scheduler, [this] { Pump(); })
{
    const int64_t now = clock_.SteadyMs();
    for (int k = 0; k < kGovernedKinds; ++k) {
        Service& service = services_[k];
        service.limits = LimitsOf(settings_.limits, k);
        // Serve divides by the rate, so it must stay above zero; at this floor a turn comes due
        // every 100 seconds.
        service.limits.rate = std::max(service.limits.rate, 0.01);
        service.limits.in_flight = std::max(service.limits.in_flight, 1);
        service.refilled_at = now;
    }
}

CConnectionGovernor::~CConnectionGovernor() = default;

void CConnectionGovernor::Request(GovernedKind kind, uint32_t account, Granted granted, Held held)
{
    {
        std::lock_guard lock(mutex_);
        Service& service = services_[static_cast<int>(kind)];
        // Dropping the older entry keeps one waiting turn per account, and the new one starts at
        // the back of the queue.
        RemoveWaiting(service, account);
        service.queue.push_back({account, std::move(granted), std::move(held)});
        // A newcomer to an open breaker hears the wait now, as TellHeld next runs only after a
        // failed probe. Seconds are rounded up: 4200 ms left gives 5, an overdue probe gives 0.
        if (service.open && service.queue.back().held) {
            const int64_t now = clock_.SteadyMs();
            service.queue.back().held(std::max<int64_t>(0, (service.probe_at - now + 999) / kMsPerSecond));
        }
    }
    strand_.RunNow();
}

void CConnectionGovernor::Done(GovernedKind kind, uint32_t account, GovernedOutcome outcome)
{
    {
        std::lock_guard lock(mutex_);
        Service& service = services_[static_cast<int>(kind)];
        // Only a running turn counts, so a second Done, or one after Withdraw, changes nothing and
        // leaves no outcome.
        if (!Releases(service, account))
            return;
        Record(service, account, outcome, clock_.SteadyMs());
    }
    strand_.RunNow();
}

void CConnectionGovernor::Withdraw(GovernedKind kind, uint32_t account)
{
    bool released = false;
    {
        // Callbacks run under this same mutex, so taking it waits for one in progress, and none of
        // the removed turn can start later.
        std::lock_guard lock(mutex_);
        Service& service = services_[static_cast<int>(kind)];
        RemoveWaiting(service, account);
        released = Releases(service, account);
        // A probe that was given up proved nothing: the next one may go.
        if (released && service.probing && service.prober == account)
            service.probing = false;
    }
    if (released)
        strand_.RunNow();
}

void CConnectionGovernor::WithdrawAll(uint32_t account)
{
    for (int k = 0; k < kGovernedKinds; ++k)
        Withdraw(static_cast<GovernedKind>(k), account);
}

bool CConnectionGovernor::WaitTurn(GovernedKind kind, uint32_t account, const std::atomic<bool>& cancel)
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    // Shared with the callback, which the queue may hold or move independently of this stack
    // frame.
    auto gate = std::make_shared<Gate>();
    Request(kind, account, [gate] {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    });
    std::unique_lock lock(gate->mutex);
    // Real time: the cancel flag has no one to wake this wait.
    while (!gate->open && !cancel.load())
        gate->changed.wait_for(lock, std::chrono::milliseconds(50));
    // A grant wins over a cancel that came at the same time, so the caller still owes Done.
    if (gate->open)
        return true;
    // The callback locks the governor's mutex first and the gate second; keeping the gate locked
    // into Withdraw would reverse that order and could deadlock. A grant that slips in between is
    // handed back by Withdraw.
    lock.unlock();
    Withdraw(kind, account);
    return false;
}

bool CConnectionGovernor::Open(GovernedKind kind) const
{
    std::lock_guard lock(mutex_);
    return services_[static_cast<int>(kind)].open;
}

int64_t CConnectionGovernor::GrantedCount(GovernedKind kind) const
{
    std::lock_guard lock(mutex_);
    return services_[static_cast<int>(kind)].granted;
}

void CConnectionGovernor::Pump()
{
    std::lock_guard lock(mutex_);
    const int64_t now = clock_.SteadyMs();
    int64_t next = IClock::kNever;
    for (Service& service : services_)
        next = std::min(next, Serve(service, now));
    if (next != IClock::kNever)
        strand_.RunAt(next);
}

// Grants from the front while a slot and a whole token are left, then returns when the next token
// is due.
int64_t CConnectionGovernor::Serve(Service& service, int64_t now)
{
    if (service.open)
        return ServeOpen(service, now);
    Refill(service, now);
    const int inFlight = service.limits.in_flight;
    while (!service.queue.empty() && static_cast<int>(service.running.size()) < inFlight && service.tokens >= 1) {
        service.tokens -= 1;
        Grant(service, false);
    }
    // A full house is looked at again when a turn ends (Done wakes us).
    if (service.queue.empty() || static_cast<int>(service.running.size()) >= inFlight)
        return IClock::kNever;
    // Rounded up, so that the strand does not wake just before the token is whole: 0.5 missing at
    // 3 per second is 166.67 ms and gives 167.
    const double missing = 1 - service.tokens;
    return now + std::max<int64_t>(1, static_cast<int64_t>(missing * kMsPerSecond / Rate(service, now) + 0.999));
}

int64_t CConnectionGovernor::ServeOpen(Service& service, int64_t now)
{
    // No timer is needed while a probe is out: its Done or Withdraw wakes the strand.
    if (service.probing)
        return IClock::kNever;
    if (now < service.probe_at)
        return service.probe_at;
    if (service.queue.empty())
        return IClock::kNever; // the next request goes as the probe
    Grant(service, true);
    return IClock::kNever;
}

// The queue must not be empty. The turn is booked as running before its callback is called, so a
// Done that follows finds it.
void CConnectionGovernor::Grant(Service& service, bool probe)
{
    Waiter waiter = std::move(service.queue.front());
    service.queue.pop_front();
    service.running.insert(waiter.account);
    ++service.granted;
    if (probe) {
        service.probing = true;
        service.prober = waiter.account;
    }
    waiter.granted();
}

void CConnectionGovernor::Refill(Service& service, int64_t now)
{
    // Never more in hand than a second's worth, the bound in flight or
    // eight turns: a quiet spell must not let a burst through all at once,
    // also where many may be in flight because each holds so little.
    const double most = std::max(
        1.0, std::min({service.limits.rate, static_cast<double>(service.limits.in_flight), kMostInHand}));
    // With a rate of 2 and 3 in flight the bucket holds 2 tokens; 250 ms add 0.5.
    const double gained = static_cast<double>(now - service.refilled_at) * Rate(service, now) / kMsPerSecond;
    service.tokens = std::min(most, service.tokens + gained);
    service.refilled_at = now;
}

// During a recovery the lower of the two rates holds, so a long queue cannot push the drain above
// the configured limit.
double CConnectionGovernor::Rate(const Service& service, int64_t now) const
{
    if (now < service.resume_until)
        return std::min(service.limits.rate, service.resume_rate);
    return service.limits.rate;
}

// Expects the turn to be out of running already. While the breaker is open only the prober's
// outcome counts; while it is closed, successes enter the window too and push old failures out.
void CConnectionGovernor::Record(Service& service, uint32_t account, GovernedOutcome outcome, int64_t now)
{
    if (outcome.kind == GovernedOutcome::Kind::AccountFault) {
        if (service.probing && service.prober == account)
            service.probing = false; // says nothing of the service: probe again
        return;
    }
    const bool failed = outcome.kind == GovernedOutcome::Kind::ServiceFailed;
    if (service.open) {
        if (!service.probing || service.prober != account)
            return; // an attempt granted before the breaker opened
        service.probing = false;
        if (failed) {
            // With the default settings the intervals run 5, 10, 20, 40, 80 and then 120 seconds.
            service.probe_interval = std::min(service.probe_interval * 2, settings_.longest_probe_ms);
            service.probe_at = now + service.probe_interval;
            TellHeld(service, now);
        } else {
            Recover(service, now);
        }
        return;
    }
    service.recent.push_back({account, failed, outcome.code});
    while (static_cast<int>(service.recent.size()) > settings_.window)
        service.recent.pop_front();
    if (failed && ShouldOpen(service))
        Trip(service, now);
}

// Both thresholds must be met by one code. By default 15 failures with one code from 5 accounts
// open the breaker, while 14 with one code and 6 with another do not.
bool CConnectionGovernor::ShouldOpen(const Service& service) const
{
    // code -> the accounts that failed with it
    std::map<int, std::unordered_set<uint32_t>> accounts;
    std::map<int, int> failures;
    for (const Result& result : service.recent) {
        if (!result.failed)
            continue;
        accounts[result.code].insert(result.account);
        ++failures[result.code];
    }
    for (const auto& [code, count] : failures) {
        if (count >= settings_.open_failures &&
            static_cast<int>(accounts[code].size()) >= settings_.open_accounts)
            return true;
    }
    return false;
}

// Turns already running keep their slots. The window is emptied so that failures from before the
// outage cannot open the breaker again after recovery.
void CConnectionGovernor::Trip(Service& service, int64_t now)
{
    service.open = true;
    service.probing = false;
    service.recent.clear();
    service.resume_until = 0;
    service.probe_interval = settings_.first_probe_ms;
    service.probe_at = now + service.probe_interval;
    TellHeld(service, now);
}

void CConnectionGovernor::Recover(Service& service, int64_t now)
{
    service.open = false;
    service.recent.clear();
    const double spreadSeconds = static_cast<double>(settings_.resume_spread_ms) / kMsPerSecond;
    // With a spread of 60 seconds, 300 waiting accounts resume at 5 per second; 30 would give 0.5,
    // which is raised to 1.
    service.resume_rate = std::max(kLeastResumeRate, static_cast<double>(service.queue.size()) / spreadSeconds);
    service.resume_until = now + settings_.resume_spread_ms;
    // At most one turn is in hand at the restart, and moving the refill time keeps the outage
    // itself from earning tokens.
    service.tokens = std::min(service.tokens, 1.0);
    service.refilled_at = now;
}

void CConnectionGovernor::TellHeld(Service& service, int64_t now)
{
    const int64_t seconds = std::max<int64_t>(0, (service.probe_at - now + 999) / kMsPerSecond);
    for (const Waiter& waiter : service.queue) {
        if (waiter.held)
            waiter.held(seconds);
    }
}

void CConnectionGovernor::RemoveWaiting(Service& service, uint32_t account)
{
    // The first match is enough, since Request never leaves two entries for one account.
    const auto found = std::find_if(service.queue.begin(), service.queue.end(),
                                    [account](const Waiter& waiter) { return waiter.account == account; });
    if (found != service.queue.end())
        service.queue.erase(found);
}

// Frees the slot and reports whether the account held one, in a single step.
bool CConnectionGovernor::Releases(Service& service, uint32_t account)
{
    return service.running.erase(account) != 0;
}

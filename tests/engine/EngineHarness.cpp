/*
 * Runs an account runner on simulated time with a scripted key source. The test thread raises a
 * horizon while the scheduler side moves now_ towards it and reports through waiting_ that it can
 * go no further; one mutex and condition variable serve both directions. The key source holds a
 * fetch at a gate in the same way. EngineRig wires both into the runner's context, and its
 * teardown frees them before the runner goes.
 */
#include "EngineHarness.h"

#include "../support/PollUntil.h"

#include <stdexcept>
#include <thread>

int64_t HorizonClock::SteadyMs() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void HorizonClock::SleepMs(int64_t ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    std::unique_lock lock(mutex_);
    // now_ stays behind while the sleeper is parked: at 900 with the horizon at 1000, a sleep of
    // 200 parks until the horizon reaches 1100, then now_ becomes 1100.
    const int64_t target = now_ + ms;
    if (target > horizon_) {
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return target <= horizon_; });
        waiting_ = false;
    }
    now_ = target;
}

void HorizonClock::WaitUntil(int64_t deadlineMs, ClockWaiter& waiter)
{
    for (;;) {
        if (waiter.Woken())
            return;
        if (!waiter.Idle()) {
            waiter.WaitReal(std::chrono::microseconds(200));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        // Work may have arrived during the real-time yield, so both are asked again before time
        // moves; otherwise the clock could jump ahead of an answer not yet handled.
        if (waiter.Woken() || !waiter.Idle())
            continue;
        {
            std::lock_guard lock(mutex_);
            if (deadlineMs != kNever && deadlineMs <= horizon_) {
                now_ = std::max(now_, deadlineMs);
                return;
            }
            // Nothing is due before the horizon: the time up to it passes.
            if (horizon_ != kNever)
                now_ = std::max(now_, horizon_);
            waiting_ = true;
            changed_.notify_all();
        }
        // A raised horizon signals changed_, not the waiter, so this short wait brings the loop
        // back to look at the horizon again.
        waiter.WaitReal(std::chrono::milliseconds(1));
    }
}

bool HorizonClock::RunFor(int64_t ms)
{
    std::unique_lock lock(mutex_);
    horizon_ = now_ + ms;
    // Clears the mark left at the previous horizon; with it still set, the wait below would return
    // before anything ran.
    waiting_ = false;
    changed_.notify_all();
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_; });
}

void HorizonClock::Release()
{
    std::lock_guard lock(mutex_);
    horizon_ = INT64_MAX;
    changed_.notify_all();
}

std::string FakeLoginSource::LastSkey()
{
    std::lock_guard lock(mutex_);
    return last_skey_;
}

int FakeLoginSource::FetchKeys(uint32_t, const std::string& skey, GameKeys& keys)
{
    ++fetches;
    {
        std::unique_lock lock(mutex_);
        last_skey_ = skey;
        // Set under the same lock as the wait, so WaitBlocked() sees true only for a fetch that is
        // held until Open().
        blocked_ = closed_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !closed_; });
        blocked_ = false;
    }
    if (throws)
        throw std::runtime_error("bad keys");
    if (result != 0)
        return result;
    keys = {"openid-1", "openkey-1", "pfkey-1", "uid-1", "secret-1"};
    return 0;
}

FakeLoginSource::~FakeLoginSource()
{
    // A fetch still held at the gate would block this join for good, so Open() has to come first.
    for (std::thread& answer : answers_)
        answer.join();
}

bool FakeLoginSource::FetchKeysThen(uint32_t uin, const std::string& skey, KeysDone done)
{
    if (!answerLater)
        return false;
    std::lock_guard lock(mutex_);
    answers_.emplace_back([this, uin, skey, done = std::move(done)] {
        GameKeys keys;
        int fetched = -1;
        try {
            fetched = FetchKeys(uin, skey, keys);
        } catch (const std::exception&) {
            // A source that answers later has no thrower to tell: a failure.
        }
        done(fetched, keys);
    });
    return true;
}

bool FakeLoginSource::KeepAliveThen(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel,
                                    KeepAliveDone done)
{
    if (!answerLater)
        return false;
    std::lock_guard lock(mutex_);
    // The thread gets its own copies of uin and skey but only a reference to cancel, so the
    // caller's flag must outlive the answer.
    answers_.emplace_back([this, uin, skey, &cancel, done = std::move(done)] {
        done(KeepAlive(uin, skey, cancel));
    });
    return true;
}

int FakeLoginSource::KeepAlive(uint32_t, const std::string&, const std::atomic<bool>& cancel)
{
    ++keepAlives;
    if (!hangKeepAlive)
        return 0;
    while (!cancel)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++keepAlivesCancelled;
    return -1;
}

void FakeLoginSource::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void FakeLoginSource::Open()
{
    std::lock_guard lock(mutex_);
    closed_ = false;
    changed_.notify_all();
}

bool FakeLoginSource::WaitBlocked()
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return blocked_; });
}

EngineRig::EngineRig(uint16_t port)
{
    const std::string fixtures = std::string(VENDRA_SOURCE_DIR) + "/tests/rules/fixtures/";
    data.LoadItems(fixtures + "items.xml");
    data.LoadPromotions(fixtures + "promotion.xml");
    data.LoadSpecialGuests(fixtures + "SpecialGuest.xml");
    settings.uin = 123456;
    settings.first_time = 0;
    // The context points at the rig's own members and resolve captures this, so the rig must stay
    // where it was built.
    context.clock = &clock;
    context.scheduler = &scheduler;
    context.game_data = &data;
    context.keys = &login;
    context.endpoints.game_proxy = Endpoint::Tcp("game-proxy.test", port);
    context.program_start = HorizonClock::kStart / 1000;
    context.work_dir.clear();
    context.resolve = [this](const std::string&, std::string& ip) {
        ip = resolved;
        return resolveResult;
    };
}

EngineRig::~EngineRig()
{
    StopEngine();
}

CAccountRunner& EngineRig::Runner()
{
    if (!runner)
        runner = std::make_unique<CAccountRunner>(context, settings.uin, "skey-1", settings, panel);
    return *runner;
}

void EngineRig::Start()
{
    Runner().ToggleScan();
}

void EngineRig::StopEngine()
{
    // A scan parked at the horizon or in a held fetch could not finish, and the runner's end waits
    // for it, so both are freed before the reset.
    clock.Release();
    login.Open();
    runner.reset();
}

bool EngineRig::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return PollUntil(condition, limit);
}

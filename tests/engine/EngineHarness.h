#pragma once
// What an engine test needs around the account runner: a manual clock that
// the test lets run up to a horizon, a key source, a recording view, and the
// test game server.

#include "../support/RecordingView.h"
#include "ScriptedGamePeer.h"

#include "base/Clock.h"
#include "base/ILoginInfoSource.h"
#include "config/AccountSettings.h"
#include "logic/CAccountRunner.h"
#include "model/CDataConfig.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Time moves only when the scheduler waits with nothing running, and never
// past the horizon the test set (at first: the start): there it waits, so
// the test can look at a settled state. Each move also yields a little
// real time, so that the test server's answers arrive between ticks.
class HorizonClock final : public SteppableClock {
public:
    static constexpr int64_t kStart = 1'300'000'000'000;

    int64_t SteadyMs() const override;
    void SleepMs(int64_t ms) override;
    void WaitUntil(int64_t deadlineMs, ClockWaiter& waiter) override;

    // Lets the clock run until `ms` past now and waits (real time) until the
    // scan got there. False when it did not within the limit.
    bool RunFor(int64_t ms);
    // No horizon any more: the scan runs freely.
    void Release();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int64_t now_ = kStart;
    int64_t horizon_ = kStart;
    bool waiting_ = false;
};

class FakeLoginSource final : public ILoginInfoSource {
public:
    ~FakeLoginSource() override;
    int FetchKeys(uint32_t uin, const std::string& skey, GameKeys& keys) override;
    // With answerLater each fetch runs on a thread of its own and answers
    // through done, as a source with an HTTP driver does; else it declines.
    bool FetchKeysThen(uint32_t uin, const std::string& skey, KeysDone done) override;
    std::atomic<bool> answerLater{false};
    // With hangKeepAlive it answers only once cancelled, like a web peer
    // that never does. With answerLater the keep-alive runs on a thread of
    // its own too.
    int KeepAlive(uint32_t, const std::string&, const std::atomic<bool>& cancel) override;
    bool KeepAliveThen(uint32_t uin, const std::string& skey, const std::atomic<bool>& cancel,
                       KeepAliveDone done) override;
    // The next fetches block until Open().
    void Close();
    void Open();
    bool WaitBlocked();

    // The login key of the latest fetch.
    std::string LastSkey();

    std::atomic<int> fetches{0};
    std::atomic<int> keepAlives{0};
    std::atomic<bool> hangKeepAlive{false};
    std::atomic<int> keepAlivesCancelled{0};
    std::atomic<int> result{0};
    // The next fetches throw, as a broken key source might.
    std::atomic<bool> throws{false};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool blocked_ = false;
    std::string last_skey_;
    std::vector<std::thread> answers_;
};

// One account runner, made at its first start with the settings the test
// left in `settings`, against a test game server.
struct EngineRig {
    explicit EngineRig(uint16_t port);
    ~EngineRig();

    // Makes the runner when there is none yet and presses its start button.
    void Start();
    CAccountRunner& Runner();
    // Waits (real time) for a condition on the rig.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));
    void StopEngine();

    HorizonClock clock;
    TaskScheduler scheduler{clock};
    // The rules' fixture tables.
    CDataConfig data;
    FakeLoginSource login;
    RecordingView panel{&clock};
    AccountSettings settings;
    std::string resolved = "127.0.0.1";
    int resolveResult = 0;
    AccountContext context;
    std::unique_ptr<CAccountRunner> runner;
};

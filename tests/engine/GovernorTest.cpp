// The connection governor on a clock that moves only when told: its rate,
// its bound in flight, its fair queue, and the breaker that holds every
// account back while a service is down and lets them back in a spread.

#include "EngineHarness.h"

#include "logic/CConnectionGovernor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr GovernedKind kKeys = GovernedKind::KeyFetch;
constexpr int kDown = -7;

// Accounts that ask for turns and remember what they were told, and when.
class Crowd {
public:
    explicit Crowd(HorizonClock& clock) : clock_(clock) {}
    void Bind(CConnectionGovernor& governor) { governor_ = &governor; }

    void Ask(uint32_t account, GovernedKind kind = kKeys)
    {
        governor_->Request(
            kind, account,
            [this, account] {
                std::lock_guard lock(mutex_);
                grants_.push_back({account, clock_.SteadyMs() - HorizonClock::kStart});
            },
            [this, account](int64_t seconds) {
                std::lock_guard lock(mutex_);
                held_[account].push_back(seconds);
            });
    }
    // The granted turn of `account` ends; a failed one asks again at once.
    void End(uint32_t account, GovernedOutcome outcome, bool askAgain = false)
    {
        governor_->Done(kKeys, account, outcome);
        if (askAgain)
            Ask(account);
    }

    struct Grant {
        uint32_t account;
        int64_t at;
    };
    std::vector<Grant> Grants() const
    {
        std::lock_guard lock(mutex_);
        return grants_;
    }
    size_t GrantCount() const { return Grants().size(); }
    std::vector<uint32_t> Order() const
    {
        std::vector<uint32_t> order;
        for (const Grant& g : Grants())
            order.push_back(g.account);
        return order;
    }
    std::vector<int64_t> HeldSeconds(uint32_t account) const
    {
        std::lock_guard lock(mutex_);
        const auto found = held_.find(account);
        return found == held_.end() ? std::vector<int64_t>{} : found->second;
    }

private:
    CConnectionGovernor* governor_ = nullptr;
    HorizonClock& clock_;
    mutable std::mutex mutex_;
    std::vector<Grant> grants_;
    std::map<uint32_t, std::vector<int64_t>> held_;
};

struct GovernorRig {
    explicit GovernorRig(GovernorSettings settings) : governor(scheduler, settings) { crowd.Bind(governor); }
    ~GovernorRig() { clock.Release(); }

    // Lets clock time pass in steps, so that the governor's due times fall
    // where they are due.
    void Pass(int64_t ms, int64_t step = 100)
    {
        for (int64_t done = 0; done < ms; done += step)
            ASSERT_TRUE(clock.RunFor(std::min(step, ms - done)));
    }

    HorizonClock clock;
    TaskScheduler scheduler{clock, 2};
    // Before the governor, so that it outlives every grant the governor
    // still hands out while it goes.
    Crowd crowd{clock};
    CConnectionGovernor governor;
};

GovernorSettings Limits(double rate, int inFlight)
{
    GovernorSettings settings;
    settings.limits.key_fetch = {rate, inFlight};
    return settings;
}

// Every account in [first, first + count) fails its granted turn the same
// way, until `failures` turns have failed.
void FailTogether(GovernorRig& rig, uint32_t first, int count, int failures)
{
    for (uint32_t a = first; a < first + static_cast<uint32_t>(count); ++a)
        rig.crowd.Ask(a);
    int failed = 0;
    while (failed < failures) {
        rig.Pass(100);
        const auto grants = rig.crowd.Grants();
        for (size_t i = static_cast<size_t>(failed); i < grants.size() && failed < failures; ++i, ++failed)
            rig.crowd.End(grants[i].account, GovernedOutcome::Failed(kDown), true);
        if (rig.governor.Open(kKeys))
            return;
    }
}

} // namespace

TEST(ConnectionGovernor, GrantsAtItsRateAndNoMoreInFlightThanItsBound)
{
    {
        SCOPED_TRACE("rate");
        GovernorRig rig(Limits(10, 100));
        for (uint32_t a = 1; a <= 40; ++a)
            rig.crowd.Ask(a);
        rig.Pass(2'000);
        // One in hand at the start, then one each 100 ms.
        EXPECT_GE(rig.crowd.GrantCount(), 19u);
        EXPECT_LE(rig.crowd.GrantCount(), 21u);
        const auto grants = rig.crowd.Grants();
        for (size_t i = 1; i < grants.size(); ++i)
            EXPECT_GE(grants[i].at, (static_cast<int64_t>(i) - 1) * 100) << "turn " << i << " came early";
    }
    {
        SCOPED_TRACE("in flight");
        GovernorRig rig(Limits(1'000, 3));
        for (uint32_t a = 1; a <= 10; ++a)
            rig.crowd.Ask(a);
        rig.Pass(1'000);
        EXPECT_EQ(rig.crowd.GrantCount(), 3u);
        rig.crowd.End(2, GovernedOutcome::Ok());
        rig.Pass(100);
        EXPECT_EQ(rig.crowd.GrantCount(), 4u);
        // A turn given up frees its place as well; ending it twice does not.
        rig.governor.Withdraw(kKeys, 1);
        rig.crowd.End(2, GovernedOutcome::Ok());
        rig.Pass(100);
        EXPECT_EQ(rig.crowd.GrantCount(), 5u);
    }
    {
        SCOPED_TRACE("in hand after a quiet spell, many allowed in flight");
        GovernorRig rig(Limits(1'000, 64));
        rig.Pass(5'000);
        for (uint32_t a = 1; a <= 40; ++a)
            rig.crowd.Ask(a);
        rig.Pass(10, 1);
        // Eight at once, then one a millisecond.
        EXPECT_GE(rig.crowd.GrantCount(), 17u);
        EXPECT_LE(rig.crowd.GrantCount(), 19u);
    }
}

TEST(ConnectionGovernor, AnAccountThatKeepsFailingGoesBehindTheOthers)
{
    GovernorRig rig(Limits(1, 1));
    for (uint32_t a = 1; a <= 4; ++a)
        rig.crowd.Ask(a);
    // Account 1 fails every turn and asks again at once; 4 withdraws.
    rig.governor.Withdraw(kKeys, 4);
    for (int turn = 0; turn < 5; ++turn) {
        rig.Pass(1'000);
        const auto order = rig.crowd.Order();
        ASSERT_FALSE(order.empty());
        const uint32_t last = order.back();
        // The last failure asks no more, so that no sixth turn can be counted.
        rig.crowd.End(last, last == 1 ? GovernedOutcome::Failed(kDown) : GovernedOutcome::Ok(), last == 1 && turn < 4);
    }
    EXPECT_EQ(rig.crowd.Order(), (std::vector<uint32_t>{1, 2, 3, 1, 1}));
    EXPECT_FALSE(rig.governor.Open(kKeys));
}

TEST(ConnectionGovernor, OnlyACommonFailureOfManyAccountsOpensTheBreaker)
{
    struct Case {
        const char* what;
        int accounts;
        GovernedOutcome outcome;
        bool sameCode;
        bool opens;
    };
    const Case cases[] = {
        {"many accounts, one way", 10, GovernedOutcome::Failed(kDown), true, true},
        {"one account, every time", 1, GovernedOutcome::Failed(kDown), true, false},
        {"too few accounts", 4, GovernedOutcome::Failed(kDown), true, false},
        {"many accounts, each its own way", 10, GovernedOutcome::Failed(kDown), false, false},
        {"many accounts, their own logins refused", 10, GovernedOutcome::OwnFault(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GovernorRig rig(Limits(1'000, 100));
        // About 30 failed turns in all, spread over the accounts.
        for (int round = 0; round < (30 + c.accounts - 1) / c.accounts; ++round) {
            for (int a = 1; a <= c.accounts; ++a)
                rig.crowd.Ask(static_cast<uint32_t>(a));
            rig.Pass(100);
            for (int a = 1; a <= c.accounts; ++a) {
                GovernedOutcome outcome = c.outcome;
                if (!c.sameCode)
                    outcome.code = a;
                rig.governor.Done(kKeys, static_cast<uint32_t>(a), outcome);
            }
        }
        EXPECT_EQ(rig.governor.Open(kKeys), c.opens);
        EXPECT_FALSE(rig.governor.Open(GovernedKind::GameConnect));
    }
}

TEST(ConnectionGovernor, AnOpenBreakerHoldsEveryoneProbesAtGrowingIntervalsAndResumesInASpread)
{
    GovernorSettings settings = Limits(1'000, 8);
    GovernorRig rig(settings);
    FailTogether(rig, 1, 10, 20);
    ASSERT_TRUE(rig.governor.Open(kKeys));
    const size_t before = rig.crowd.GrantCount();
    // Accounts 1..10 asked again when they failed; 100 more arrive.
    for (uint32_t a = 11; a <= 110; ++a)
        rig.crowd.Ask(a);
    EXPECT_EQ(rig.crowd.HeldSeconds(50), (std::vector<int64_t>{5}));

    // The probes: at 5 s, then 10 s and 20 s after each failed one; nobody
    // else goes meanwhile, and each held account hears of each new wait once.
    const int64_t opened = rig.clock.SteadyMs();
    std::vector<int64_t> probes;
    for (int probe = 0; probe < 3; ++probe) {
        while (rig.crowd.GrantCount() == before + probes.size())
            rig.Pass(500, 500);
        ASSERT_EQ(rig.crowd.GrantCount(), before + probes.size() + 1);
        const Crowd::Grant g = rig.crowd.Grants().back();
        probes.push_back(g.at + HorizonClock::kStart - opened);
        rig.Pass(1'000);
        EXPECT_EQ(rig.crowd.GrantCount(), before + probes.size()) << "only the probe goes";
        if (probe < 2)
            rig.crowd.End(g.account, GovernedOutcome::Failed(kDown), true);
        else
            rig.crowd.End(g.account, GovernedOutcome::Ok());
    }
    EXPECT_EQ(probes, (std::vector<int64_t>{5'000, 16'000, 37'000}));
    EXPECT_EQ(rig.crowd.HeldSeconds(50), (std::vector<int64_t>{5, 10, 20}));
    EXPECT_FALSE(rig.governor.Open(kKeys));

    // The hundred and more still waiting come back over about a minute, not
    // at once (accounts 1..10 that were still trying when it opened do not
    // ask again).
    const size_t resumedFrom = rig.crowd.GrantCount();
    std::vector<size_t> resumedBy; // at the end of each second
    for (int second = 0; second < 75; ++second) {
        for (const Crowd::Grant& g : rig.crowd.Grants())
            rig.governor.Done(kKeys, g.account, GovernedOutcome::Ok());
        rig.Pass(1'000, 1'000);
        resumedBy.push_back(rig.crowd.GrantCount() - resumedFrom);
    }
    EXPECT_GE(resumedBy[9], 10u);
    EXPECT_LE(resumedBy[9], 25u);
    EXPECT_GE(resumedBy[29], 45u);
    EXPECT_LE(resumedBy[29], 65u);
    // Every account that came while it was open got its turn, once.
    std::set<uint32_t> resumed;
    const auto grants = rig.crowd.Grants();
    for (size_t i = resumedFrom; i < grants.size(); ++i)
        EXPECT_TRUE(resumed.insert(grants[i].account).second) << grants[i].account;
    for (uint32_t a = 11; a <= 110; ++a)
        EXPECT_EQ(resumed.count(a), 1u) << a;
}

TEST(ConnectionGovernor, AProbeGivenUpOrRefusedItsLoginLetsTheNextOneGo)
{
    for (const bool withdraw : {true, false}) {
        SCOPED_TRACE(withdraw ? "withdrawn" : "own fault");
        GovernorRig rig(Limits(1'000, 8));
        FailTogether(rig, 1, 10, 20);
        ASSERT_TRUE(rig.governor.Open(kKeys));
        const size_t before = rig.crowd.GrantCount();
        rig.Pass(5'000, 500);
        ASSERT_EQ(rig.crowd.GrantCount(), before + 1);
        const uint32_t prober = rig.crowd.Grants().back().account;
        if (withdraw)
            rig.governor.Withdraw(kKeys, prober);
        else
            rig.crowd.End(prober, GovernedOutcome::OwnFault());
        rig.Pass(500);
        ASSERT_EQ(rig.crowd.GrantCount(), before + 2);
        EXPECT_NE(rig.crowd.Grants().back().account, prober);
        EXPECT_TRUE(rig.governor.Open(kKeys));
    }
}

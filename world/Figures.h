#pragma once
// What the world counts per account, for tests and benchmarks to read.
// Handshakes that name no account count their violations under uin 0.

#include <cstdint>
#include <map>
#include <mutex>

namespace world {

// What the world paid an account for one kind of deed, in all.
struct Paid {
    int64_t gold = 0;
    int64_t exp = 0;
    int64_t praise = 0;
    bool operator==(const Paid&) const = default;
};

enum class PaidFor { Welcome, Tycoon, Visit, Help, Gift };

struct AccountFigures {
    std::map<int, int64_t> requests; // by command number
    int perfectWelcomes = 0;
    int imperfectWelcomes = 0;
    int64_t goldEarned = 0;
    int violations = 0;
    // The ledger: what was paid, by the deed it was paid for.
    std::map<PaidFor, Paid> paid;

    int64_t Requests(int command) const
    {
        const auto it = requests.find(command);
        return it == requests.end() ? 0 : it->second;
    }
    Paid Ledger(PaidFor deed) const
    {
        const auto it = paid.find(deed);
        return it == paid.end() ? Paid{} : it->second;
    }
};

class Figures {
public:
    void Request(uint32_t uin, int command);
    // A welcome judged, and what it paid (a tycoon's bonus included).
    void Welcome(uint32_t uin, bool perfect, bool tycoon, const Paid& paid);
    void Earned(uint32_t uin, PaidFor deed, const Paid& paid);
    void Violation(uint32_t uin);
    // A copy, so that readers never hold the lock.
    AccountFigures Of(uint32_t uin) const;

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, AccountFigures> figures_;
};

} // namespace world

#pragma once
// What the world counts per account, for tests and benchmarks to read.
// Handshakes that name no account count their violations under uin 0.

#include <cstdint>
#include <map>
#include <mutex>

namespace world {

struct AccountFigures {
    std::map<int, int64_t> requests; // by command number
    int perfectWelcomes = 0;
    int imperfectWelcomes = 0;
    int64_t goldEarned = 0;
    int violations = 0;

    int64_t Requests(int command) const
    {
        const auto it = requests.find(command);
        return it == requests.end() ? 0 : it->second;
    }
};

class Figures {
public:
    void Request(uint32_t uin, int command);
    void Welcome(uint32_t uin, bool perfect, int gold);
    void Earned(uint32_t uin, int gold);
    void Violation(uint32_t uin);
    // A copy, so that readers never hold the lock.
    AccountFigures Of(uint32_t uin) const;

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, AccountFigures> figures_;
};

} // namespace world

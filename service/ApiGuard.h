#pragma once
// Who may use the control API: every request carries the bearer token of
// control.token; an address that sent 5 wrong tokens is refused for 15
// minutes; each address has a budget of requests that refills over time.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class ApiGuard {
public:
    static constexpr int kFailuresBeforeBan = 5;
    static constexpr int64_t kBanMs = 15 * 60 * 1000;
    // A burst of this many requests, then this many a second.
    static constexpr double kBurst = 200;
    static constexpr double kPerSecond = 50;

    enum class Verdict { Pass, NoToken, WrongToken, Banned, TooMany };

    // nowMs: a monotonic clock in milliseconds.
    ApiGuard(std::string token, std::function<int64_t()> nowMs);

    // The request's budget, then (when it needs one) its token: the
    // Authorization header's value, "Bearer <token>".
    Verdict Judge(const std::string& address, bool needsToken, const std::string& authorization);

private:
    struct Peer {
        int failures = 0;
        int64_t banned_until = 0;
        double budget = kBurst;
        int64_t refilled_at = 0;
    };

    bool TakeBudget(Peer& peer, int64_t now) const;
    bool TokenMatches(const std::string& authorization) const;
    // Forgets peers that are neither banned nor failing nor spending, so
    // that many addresses cannot make the map grow without end.
    void Prune(int64_t now);

    const std::string token_;
    const std::function<int64_t()> now_ms_;
    std::mutex lock_;
    std::map<std::string, Peer> peers_;
};

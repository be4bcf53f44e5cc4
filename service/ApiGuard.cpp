/*
 * Decides for each request whether its address may go on, in a fixed order: a standing ban, then
 * the request budget, then the token when the route needs one. Judge holds one lock throughout,
 * since server threads share the map of peers. TakeBudget and TokenMatches do the single checks,
 * and Prune drops peers whose record equals a new one.
 */
#include "service/ApiGuard.h"

#include <sodium.h>

#include <algorithm>

namespace {

constexpr size_t kPeersBeforePrune = 4096;
constexpr const char* kBearer = "Bearer ";

} // namespace

ApiGuard::ApiGuard(std::string token, std::function<int64_t()> nowMs)
    : token_(std::move(token)), now_ms_(std::move(nowMs))
{
}

ApiGuard::Verdict ApiGuard::Judge(const std::string& address, bool needsToken, const std::string& authorization)
{
    const int64_t now = now_ms_();
    std::lock_guard guard(lock_);
    if (peers_.size() >= kPeersBeforePrune)
        Prune(now);
    auto [entry, made] = peers_.try_emplace(address);
    Peer& peer = entry->second;
    if (made)
        peer.refilled_at = now;
    if (peer.banned_until > now)
        return Verdict::Banned;
    if (!TakeBudget(peer, now))
        return Verdict::TooMany;
    if (!needsToken)
        return Verdict::Pass;
    if (authorization.empty())
        return Verdict::NoToken;
    if (!TokenMatches(authorization)) {
        // The fifth wrong token starts the ban and clears the count, so the address has five tries
        // again afterwards.
        if (++peer.failures >= kFailuresBeforeBan) {
            peer.failures = 0;
            peer.banned_until = now + kBanMs;
        }
        return Verdict::WrongToken;
    }
    peer.failures = 0;
    return Verdict::Pass;
}

bool ApiGuard::TakeBudget(Peer& peer, int64_t now) const
{
    // Refills by the time passed: 100 ms bring 100 * 50 / 1000 = 5 requests, capped at 200.
    peer.budget = std::min(kBurst, peer.budget + static_cast<double>(now - peer.refilled_at) * kPerSecond / 1000.0);
    peer.refilled_at = now;
    if (peer.budget < 1.0)
        return false;
    peer.budget -= 1.0;
    return true;
}

bool ApiGuard::TokenMatches(const std::string& authorization) const
{
    const std::string bearer = kBearer;
    // Equal lengths come first because the comparison below reads token_.size() bytes from both
    // sides.
    if (authorization.size() != bearer.size() + token_.size() || authorization.compare(0, bearer.size(), bearer) != 0)
        return false;
    // The same time whichever byte differs.
    return sodium_memcmp(authorization.data() + bearer.size(), token_.data(), token_.size()) == 0;
}

void ApiGuard::Prune(int64_t now)
{
    std::erase_if(peers_, [&](const auto& entry) {
        const Peer& peer = entry.second;
        const bool refilled = peer.budget + static_cast<double>(now - peer.refilled_at) * kPerSecond / 1000.0 >= kBurst;
        return peer.banned_until <= now && peer.failures == 0 && refilled;
    });
}

#pragma once
// Goods buying and shelf restocking, with the restock requests that wait
// for their answers.

#include "session/RuleContext.h"

#include <MsePacket.pb.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

// A goods of the bag chosen for a shelf, and how many the bag holds of it.
struct BagChoice {
    int32_t typeId = 0;
    int32_t count = 0;
};

class RestockRule {
public:
    static constexpr int kGoodsKinds = 7;

    explicit RestockRule(const RuleContext& context) : context_(context) {}

    // Each returns 0 when it sent a request whose answer the round waits
    // for, else non-zero.
    int BuyGoods();
    int RestockShelves();
    std::optional<BagChoice> ChooseBagGoods(int32_t kind, int32_t wanted) const;

    // A restock request went out: its answer is matched to it in order.
    void Remember(const SetGood& request) { pending_.push_back(request); }
    // The request that a restock answer answers, taken off the queue, or
    // nothing when no request waits (a stray answer).
    std::optional<SetGood> TakeAnswered();
    // Restock requests sent and not yet answered, in the order sent.
    const std::deque<SetGood>& Pending() const { return pending_; }

private:
    std::array<std::optional<int32_t>, kGoodsKinds> ChooseGoodsToBuy() const;

    const RuleContext& context_;
    std::deque<SetGood> pending_;
};

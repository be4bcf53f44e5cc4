/*
 * Collects the session events of one account into an open round tally and closes it into a record
 * that goes to the totals and to the sink. OnEvent, OnConnectionLost and EndRound take the mutex
 * and then work through Open, Apply and End, which take no lock themselves and rely on it being
 * held. The player's figures and the pending reconnections live outside the tally, so they carry
 * over from one round to the next.
 */
#include "logic/RoundRecorder.h"

#include "base/Clock.h"

#include <numeric>
#include <type_traits>

namespace {

// Shared by End and Totals, so that a closed round and the open one are summed alike. The counts
// by RoundEnd and the reconnections are not touched here; End and OnConnectionLost keep those.
void AddRound(AccountTotals& totals, const RoundRecord& round)
{
    totals.welcomesPerfect += static_cast<uint64_t>(round.welcomesPerfect);
    totals.welcomesImperfect += static_cast<uint64_t>(round.welcomesImperfect);
    totals.gold += round.GoldGained();
    totals.exp += round.ExpGained();
    totals.praise += round.PraiseGained();
}

} // namespace

RoundRecorder::RoundRecorder(uint32_t uin, const IClock& clock, IRoundSink* sink)
    : uin_(uin), clock_(clock), sink_(sink)
{
}

void RoundRecorder::OnEvent(const SessionEvent& event)
{
    std::lock_guard guard(mutex_);
    if (std::holds_alternative<RoundEnded>(event)) {
        End(RoundEnd::Finished);
    } else if (std::holds_alternative<WaitTimedOut>(event)) {
        End(RoundEnd::WaitTimeout);
    } else {
        // Whatever other event comes first opens the round. A RoundEnded or WaitTimedOut with no
        // round open goes to End instead, which returns at once, so no empty round is recorded.
        Apply(Open(), event);
    }
}

void RoundRecorder::OnConnectionLost(bool reconnecting)
{
    std::lock_guard guard(mutex_);
    End(RoundEnd::ConnectionLost);
    if (reconnecting) {
        // Counted after End, so it falls to the next round: two losses before the next event make
        // Open call AddReconnection twice. The total below grows at once.
        ++pending_reconnections_;
        ++totals_.reconnections;
    }
}

void RoundRecorder::EndRound(RoundEnd end)
{
    std::lock_guard guard(mutex_);
    End(end);
}

AccountTotals RoundRecorder::Totals() const
{
    std::lock_guard guard(mutex_);
    AccountTotals totals = totals_;
    // The round under way counts with what it did so far.
    if (round_) {
        // The optional is const here, so the tally stays open and goes on counting. The time 0 and
        // Finished are placeholders: AddRound uses neither, and the copy's count of finished
        // rounds is not raised.
        AddRound(totals, round_->Take(0, RoundEnd::Finished));
    }
    return totals;
}

RoundTally& RoundRecorder::Open()
{
    if (!round_) {
        round_.emplace(uin_, clock_.NowSeconds());
        // Runs the counter down to zero, so a reconnection is credited to one round only.
        for (; pending_reconnections_ > 0; --pending_reconnections_) {
            round_->AddReconnection();
        }
    }
    return *round_;
}

void RoundRecorder::Apply(RoundTally& tally, const SessionEvent& event)
{
    std::visit(
        [&](const auto& e) {
            using Event = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Event, GoodsBought>) {
                // The 64-bit start value makes the whole sum 64-bit; goods with counts 3 and 4
                // give 7.
                const int64_t count = std::accumulate(e.goods.begin(), e.goods.end(), int64_t{0},
                                                      [](int64_t sum, const ItemCount& item) { return sum + item.count; });
                tally.AddPurchase(count, e.cost);
                // Keeps the player's gold current between two sightings: 1000 gold less a cost of
                // 300 is passed to SetPlayer below as 700.
                player_.gold -= e.cost;
            } else if constexpr (std::is_same_v<Event, ShelfRestocked>) {
                tally.AddShelved(e.count);
            } else if constexpr (std::is_same_v<Event, WelcomeEnded>) {
                // What the welcome brought in all, as the statistics line counts it.
                const int64_t gold = int64_t{e.gold} + e.gold_other;
                const int64_t exp = int64_t{e.exp} + e.exp_other;
                const int64_t praise = int64_t{e.praise} + e.praise_other;
                if (e.tycoon) {
                    tally.AddTycoon(gold, exp, praise);
                } else {
                    tally.AddWelcome(gold, exp, praise, e.Perfect());
                }
                player_.gold += gold;
                player_.exp += exp;
            } else if constexpr (std::is_same_v<Event, ShelfUpgraded>) {
                tally.AddUpgrade(e.cost);
                player_.gold -= e.cost;
            } else if constexpr (std::is_same_v<Event, FriendVisited>) {
                tally.AddVisit(e.gold, e.exp);
                player_.gold += e.gold;
                player_.exp += e.exp;
            } else if constexpr (std::is_same_v<Event, FriendHelped>) {
                tally.AddHelp(e.gold, 0, 0);
                player_.gold += e.gold;
            } else if constexpr (std::is_same_v<Event, GiftTaken>) {
                tally.AddGift(e.gold, 0, 0);
                player_.gold += e.gold;
            } else if constexpr (std::is_same_v<Event, PlayerSeen>) {
                // Overwrites the figures worked out so far, so whatever they had drifted by is
                // gone from here on.
                player_ = {e.level, e.gold, e.exp};
                player_known_ = true;
            }
        },
        event);
    // Before the first PlayerSeen the figures are mere differences from zero, such as -300 after a
    // purchase for 300, so the tally does not get them.
    if (player_known_) {
        tally.SetPlayer(player_.level, player_.gold, player_.exp);
    }
}

void RoundRecorder::End(RoundEnd end)
{
    if (!round_) {
        return;
    }
    const RoundRecord record = round_->Take(clock_.NowSeconds(), end);
    round_.reset();
    // at() throws for an index past the array's five slots, so a new RoundEnd value needs a larger
    // array.
    ++totals_.rounds.at(static_cast<size_t>(end));
    AddRound(totals_, record);
    if (sink_ != nullptr) {
        // Called with the mutex held, so records arrive in the order the rounds ended; a sink that
        // called back into this recorder on the same thread would lock the mutex twice.
        sink_->Add(record);
    }
}

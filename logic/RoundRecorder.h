#pragma once
// Turns one account's session events into its rounds: a round opens at the
// first event after the last one ended and ends with the session's own end
// of round, a wait time-out, a lost connection, a stop or an error; what it
// did up to then goes to the round sink either way. Beside the rounds, the
// totals since the account's runner started.

#include "history/RoundRecord.h"
#include "history/RoundSink.h"
#include "session/SessionEvent.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class IClock;

// What an account did since its runner started.
struct AccountTotals {
    // Rounds by how they ended, indexed by RoundEnd.
    std::array<uint64_t, 5> rounds{};
    uint64_t welcomesPerfect = 0;
    uint64_t welcomesImperfect = 0;
    int64_t gold = 0;
    int64_t exp = 0;
    int64_t praise = 0;
    uint64_t reconnections = 0;

    uint64_t Rounds(RoundEnd end) const { return rounds.at(static_cast<size_t>(end)); }
    bool operator==(const AccountTotals&) const = default;
};

class RoundRecorder {
public:
    // sink may be null: the totals are kept all the same. Both outlive it.
    RoundRecorder(uint32_t uin, const IClock& clock, IRoundSink* sink);

    // Every call from any thread.
    void OnEvent(const SessionEvent& event);
    // The connection broke: the round ends there; when the account
    // reconnects by itself, the next round counts the reconnection.
    void OnConnectionLost(bool reconnecting);
    // Ends the open round, if any, by `end` (a stop, an error).
    void EndRound(RoundEnd end);

    AccountTotals Totals() const;
    // What the round sink has to tell (a history that cannot be written).
    std::string TakeSinkNews() { return sink_ != nullptr ? sink_->TakeNews() : std::string(); }

private:
    RoundTally& Open();
    void Apply(RoundTally& tally, const SessionEvent& event);
    void End(RoundEnd end);

    const uint32_t uin_;
    const IClock& clock_;
    IRoundSink* const sink_;

    mutable std::mutex mutex_;
    std::optional<RoundTally> round_;
    // The player as last seen, moved on by what the rounds gained and spent
    // since: the server tells it at every round's start only.
    struct Player {
        int64_t level = 0, gold = 0, exp = 0;
    } player_;
    bool player_known_ = false;
    uint64_t pending_reconnections_ = 0;
    AccountTotals totals_;
};

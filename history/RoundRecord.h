#pragma once
// What one round of one account did: filled by a RoundTally while the round
// runs, written to history.db when it ends, however it ends.

#include <array>
#include <cstdint>
#include <string_view>

enum class RoundEnd : int {
    Finished = 0,
    Stopped = 1,        // by the user
    ConnectionLost = 2,
    WaitTimeout = 3,
    Error = 4,
};

// The name a round's end has in exports ("finished", "stopped", ...); an
// unknown value read from an old or foreign file is "unknown".
std::string_view RoundEndName(RoundEnd end);

struct RoundRecord {
    uint32_t uin = 0;
    int64_t startTime = 0; // wall time, seconds since the epoch
    int64_t endTime = 0;
    RoundEnd end = RoundEnd::Finished;

    // Gained, by where it came from.
    int64_t goldWelcome = 0, goldTycoon = 0, goldHelp = 0, goldGift = 0, goldReward = 0;
    int64_t expWelcome = 0, expTycoon = 0, expHelp = 0, expGift = 0, expReward = 0;
    int64_t praiseWelcome = 0, praiseTycoon = 0, praiseHelp = 0, praiseGift = 0, praiseReward = 0;
    // Spent and done.
    int64_t goldSpentGoods = 0, goldSpentUpgrades = 0;
    int64_t goodsBought = 0, goodsShelved = 0;
    int64_t welcomesPerfect = 0, welcomesImperfect = 0, tycoonsWelcomed = 0;
    int64_t friendsHelped = 0, shelvesUpgraded = 0, reconnections = 0;
    // The player at the round's end.
    int64_t level = 0, gold = 0, exp = 0;

    int64_t GoldGained() const { return goldWelcome + goldTycoon + goldHelp + goldGift + goldReward; }
    int64_t ExpGained() const { return expWelcome + expTycoon + expHelp + expGift + expReward; }
    int64_t PraiseGained() const
    {
        return praiseWelcome + praiseTycoon + praiseHelp + praiseGift + praiseReward;
    }
    bool operator==(const RoundRecord&) const = default;
};

// One number column of the history: its name in the database and in the
// exports, and the member it holds. The counters add up over a day; the
// player's state at the round's end does not.
struct RoundColumn {
    const char* name;
    int64_t RoundRecord::*field;
};

inline constexpr std::array<RoundColumn, 25> kRoundCounters{{
    {"gold_welcome", &RoundRecord::goldWelcome},
    {"gold_tycoon", &RoundRecord::goldTycoon},
    {"gold_help", &RoundRecord::goldHelp},
    {"gold_gift", &RoundRecord::goldGift},
    {"gold_reward", &RoundRecord::goldReward},
    {"exp_welcome", &RoundRecord::expWelcome},
    {"exp_tycoon", &RoundRecord::expTycoon},
    {"exp_help", &RoundRecord::expHelp},
    {"exp_gift", &RoundRecord::expGift},
    {"exp_reward", &RoundRecord::expReward},
    {"praise_welcome", &RoundRecord::praiseWelcome},
    {"praise_tycoon", &RoundRecord::praiseTycoon},
    {"praise_help", &RoundRecord::praiseHelp},
    {"praise_gift", &RoundRecord::praiseGift},
    {"praise_reward", &RoundRecord::praiseReward},
    {"gold_spent_goods", &RoundRecord::goldSpentGoods},
    {"gold_spent_upgrades", &RoundRecord::goldSpentUpgrades},
    {"goods_bought", &RoundRecord::goodsBought},
    {"goods_shelved", &RoundRecord::goodsShelved},
    {"welcomes_perfect", &RoundRecord::welcomesPerfect},
    {"welcomes_imperfect", &RoundRecord::welcomesImperfect},
    {"tycoons_welcomed", &RoundRecord::tycoonsWelcomed},
    {"friends_helped", &RoundRecord::friendsHelped},
    {"shelves_upgraded", &RoundRecord::shelvesUpgraded},
    {"reconnections", &RoundRecord::reconnections},
}};

inline constexpr std::array<RoundColumn, 3> kRoundState{{
    {"level", &RoundRecord::level},
    {"gold", &RoundRecord::gold},
    {"exp", &RoundRecord::exp},
}};

// Adds up a round while it runs; the session's events are mapped onto these
// calls one to one. Take() hands the record over when the round ends.
class RoundTally {
public:
    RoundTally(uint32_t uin, int64_t startTime)
    {
        record_.uin = uin;
        record_.startTime = startTime;
    }

    void AddWelcome(int64_t gold, int64_t exp, int64_t praise, bool perfect)
    {
        Gain(&RoundRecord::goldWelcome, gold, &RoundRecord::expWelcome, exp, &RoundRecord::praiseWelcome, praise);
        ++(perfect ? record_.welcomesPerfect : record_.welcomesImperfect);
    }
    void AddTycoon(int64_t gold, int64_t exp, int64_t praise)
    {
        Gain(&RoundRecord::goldTycoon, gold, &RoundRecord::expTycoon, exp, &RoundRecord::praiseTycoon, praise);
        ++record_.tycoonsWelcomed;
    }
    void AddHelp(int64_t gold, int64_t exp, int64_t praise)
    {
        Gain(&RoundRecord::goldHelp, gold, &RoundRecord::expHelp, exp, &RoundRecord::praiseHelp, praise);
        ++record_.friendsHelped;
    }
    // A friend's store visited: its gains count with the helps.
    void AddVisit(int64_t gold, int64_t exp)
    {
        record_.goldHelp += gold;
        record_.expHelp += exp;
    }
    void AddGift(int64_t gold, int64_t exp, int64_t praise)
    {
        Gain(&RoundRecord::goldGift, gold, &RoundRecord::expGift, exp, &RoundRecord::praiseGift, praise);
    }
    void AddReward(int64_t gold, int64_t exp, int64_t praise)
    {
        Gain(&RoundRecord::goldReward, gold, &RoundRecord::expReward, exp, &RoundRecord::praiseReward, praise);
    }
    void AddPurchase(int64_t count, int64_t cost)
    {
        record_.goodsBought += count;
        record_.goldSpentGoods += cost;
    }
    void AddShelved(int64_t count) { record_.goodsShelved += count; }
    void AddUpgrade(int64_t cost)
    {
        record_.goldSpentUpgrades += cost;
        ++record_.shelvesUpgraded;
    }
    void AddReconnection() { ++record_.reconnections; }
    void SetPlayer(int64_t level, int64_t gold, int64_t exp)
    {
        record_.level = level;
        record_.gold = gold;
        record_.exp = exp;
    }

    // The round as it stands, ended at endTime by `end`: a round cut short
    // keeps what it did.
    RoundRecord Take(int64_t endTime, RoundEnd end) const
    {
        RoundRecord done = record_;
        done.endTime = endTime;
        done.end = end;
        return done;
    }

private:
    using Field = int64_t RoundRecord::*;
    void Gain(Field gold, int64_t g, Field exp, int64_t e, Field praise, int64_t p)
    {
        record_.*gold += g;
        record_.*exp += e;
        record_.*praise += p;
    }

    RoundRecord record_;
};

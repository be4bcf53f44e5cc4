#pragma once
// What every rule test runs in: the rules' fixture data, an account's
// settings, a manual clock with the game clock beside it, and a panel and
// pages that record or drop what they are shown.

#include "../support/RecordingPanel.h"

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "session/AccountPages.h"
#include "session/GameClock.h"

// The command numbers of the requests the tests read back.
namespace command {
constexpr int kMceActivetyGuest = 1024;
constexpr int kMceBuyGood = 1033;
constexpr int kMceEndGroupBuyingEx = 1041;
constexpr int kMceHeartbeat = 1051;
constexpr int kMcePopUp = 1070;
constexpr int kMceSelectMap = 1076;
constexpr int kMceSetGood = 1079;
constexpr int kMceShelfLevelUp = 1082;
constexpr int kMceStartGroupBuying = 1086;
constexpr int kMceVist = 1095;
} // namespace command

struct RuleWorld {
    static constexpr int64_t kStartSeconds = 1'300'000'000;

    RuleWorld();

    ManualClock clock{kStartSeconds * 1000};
    GameClock gameClock{clock, kStartSeconds};
    CDataConfig data;
    AccountSettings settings;
    RecordingPanel panel;
    NoAccountPages pages;
};

#pragma once
// Group buying and guest welcoming: which customer takes what from which
// shelf and when, sent once the customers' walk is over; and the tally of
// the welcomes' results that the statistics line shows.

#include "session/RuleContext.h"
#include "session/SessionEvent.h"
#include "session/WelcomeStats.h"

#include <cstdint>
#include <vector>

class ActionSet;
class MceEndGroupBuyingEx;
class MseEndGroupBuying;
class TimedEvents;

class WelcomeRule {
public:
    WelcomeRule(const RuleContext& context, TimedEvents& timedEvents) : context_(context), timed_(timedEvents) {}

    // Each returns 0 when it sent a request whose answer the round waits
    // for, else non-zero.
    int StartGroupBuying();
    int WelcomeGuests(int32_t welcomeStart, int tycoonMode);

    // The round's welcome in this store: started now, for a tycoon's group
    // or for the customers; Welcome() plans it for the customers waiting.
    void MarkStart();
    void SetTycoonMode(bool tycoon) { tycoon_mode_ = tycoon; }
    bool TycoonMode() const { return tycoon_mode_; }
    int Welcome();

    // Logs the outcome of a welcome in store and adds it to the totals.
    WelcomeEnded Tally(const MseEndGroupBuying& result, int32_t store);
    void AddHelpGold(int32_t gold);
    const WelcomeStats& Stats() const { return stats_; }
    // The imperfect welcomes since the account last paused or went on.
    int BadWelcomes() const { return bad_welcomes_; }
    void ForgetBadWelcomes() { bad_welcomes_ = 0; }
    // The customers of the group being welcomed.
    int GroupGuestCount() const { return group_guest_count_; }

private:
    void LogUnmetNeeds();
    int ScheduleEndOfGroupBuying(MceEndGroupBuyingEx& request, const std::vector<ActionSet>& purchases, int wait);

    const RuleContext& context_;
    TimedEvents& timed_;
    WelcomeStats stats_;
    int bad_welcomes_ = 0;
    int group_guest_count_ = 0;
    int32_t welcome_start_time_ = 0;
    bool tycoon_mode_ = false;
};

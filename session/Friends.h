#pragma once
// Store switching and friend visits: after the store work the round moves
// down the account's stores, then visits its friends, highest level first.

#include "session/RuleContext.h"

#include <cstdint>
#include <string>
#include <vector>

class FriendsRule {
public:
    explicit FriendsRule(const RuleContext& context) : context_(context) {}

    // Asks for the store with this index; 0 when the request went out.
    int SwitchStore(int32_t index);
    // Whether the spacing since the last switch has passed; when it has,
    // the switch about to be made counts from nowMs.
    bool SwitchDue(int64_t nowMs);

    void BuildVisitList();
    bool VisitsDone() const { return visit_cursor_ >= visit_list_.size(); }
    // Visits the next friend of the list; 0 when the request went out.
    int VisitNext();
    // The day's help rewards are used up: no further visits this round.
    void EndVisits() { visit_cursor_ = visit_list_.size(); }

    // The uids of the friends to visit, in visiting order: whole copies of
    // the friends would double what a long friend list costs.
    const std::vector<std::string>& VisitList() const { return visit_list_; }
    size_t VisitCursor() const { return visit_cursor_; }

private:
    const RuleContext& context_;
    int64_t last_switch_ms_ = 0;
    std::vector<std::string> visit_list_;
    size_t visit_cursor_ = 0;
    bool visit_list_built_ = false;
};

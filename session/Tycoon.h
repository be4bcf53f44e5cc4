#pragma once
// Tycoon welcoming: which tycoon the account's star thresholds and
// preference allow, in the store the account chose for them.

#include "session/RuleContext.h"

class TycoonRule {
public:
    explicit TycoonRule(const RuleContext& context) : context_(context) {}

    bool TycoonStoreSelected() const;
    bool HasUnwelcomedTycoon() const;
    // Asks the server to bring the chosen tycoon; 0 when the request went out.
    int WelcomeTycoon();

private:
    const RuleContext& context_;
};

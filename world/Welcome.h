#pragma once
// Judging a welcome: which of the purchases a client reports could really
// have happened, and how many customers they satisfied.

#include "world/WorldAccount.h"
#include "world/WorldCatalog.h"

#include <vector>

class ActionSet;

namespace world {

// Whether a customer on the route point stands in front of the shelf.
bool ReachesFront(int kind, int direction, Point route, Point shelf);
// Whether the shelf's power-ups let a customer on the route point reach it.
bool CanReachShelf(const std::vector<int>& powerups, int kind, Point route, Point shelf, int direction);

struct WelcomeVerdict {
    int guests = 0;
    int satisfied = 0;
    int accepted = 0;
    int refused = 0;
    int gold = 0;

    bool Perfect() const { return guests > 0 && satisfied == guests; }
};

// Goes through the purchases in time order. A purchase counts only when the
// shelf exists, holds the goods in that amount at that moment, is in reach
// of a route point and covers an open need of its customer; counted ones
// lower the shelf's stock.
WelcomeVerdict JudgeWelcome(WorldStore& store, const WorldGroup& group, std::vector<ActionSet> actions,
                            const WorldCatalog& catalog);

} // namespace world

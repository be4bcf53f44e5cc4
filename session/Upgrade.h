#pragma once
// Shelf upgrading: while upgrade workers are free, raise the shelves the
// account's plan allows.

#include "session/RuleContext.h"

#include <cstddef>

class ItemOnMap;
class MseMapInfo;
class MsePlayerInfo;

class UpgradeRule {
public:
    explicit UpgradeRule(const RuleContext& context) : context_(context) {}

    // n is the most upgrades to request. -1 upgrading off or too little
    // gold, -2 off for this store, else n minus the upgrades requested.
    int UpgradeShelves(const MseMapInfo& scene, const MsePlayerInfo& player, int n);

private:
    int UpgradeShelf(const ItemOnMap& shelf, size_t store, const MsePlayerInfo& player);

    const RuleContext& context_;
};

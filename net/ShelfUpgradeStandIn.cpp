// Stands in for shelf upgrading until the automation rules are in: asks for
// no upgrade.

#include "model/GameSession.h"

int GameSession::UpgradeShelves(const MseMapInfo&, const MsePlayerInfo&, int n)
{
    return n;
}

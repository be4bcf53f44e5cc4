#include "session/ShelfReach.h"

#include <algorithm>

namespace {

constexpr int32_t kPowerUpBothSides = 9101;
constexpr int32_t kPowerUpAllSides = 9102;

bool IsOneCell(int32_t goodstype)
{
    return goodstype == 0 || goodstype == 1 || goodstype == 6;
}

bool Has(const std::vector<int32_t>& items, int32_t id)
{
    return std::find(items.begin(), items.end(), id) != items.end();
}

bool At(int32_t rx, int32_t ry, int32_t x, int32_t y)
{
    return rx == x && ry == y;
}

bool FrontOrBack(int32_t goodstype, int32_t d, int32_t rx, int32_t ry, int32_t sx, int32_t sy)
{
    return ReachesFront(goodstype, d, rx, ry, sx, sy) || ReachesFront(goodstype, 10 - d, rx, ry, sx, sy);
}

} // namespace

bool ReachesFront(int32_t goodstype, int32_t direction, int32_t rx, int32_t ry, int32_t sx, int32_t sy)
{
    // The first cell is the front of every shelf; a two-cell shelf adds the
    // cell beside it.
    int32_t fx = 0, fy = 0, ox = 0, oy = 0;
    switch (direction) {
    case 1: fx = sx + 1; fy = sy; ox = sx + 1; oy = sy - 1; break;
    case 3: fx = sx; fy = sy + 1; ox = sx - 1; oy = sy + 1; break;
    case 7: fx = sx; fy = sy - 1; ox = sx - 1; oy = sy - 1; break;
    case 9: fx = sx - 1; fy = sy; ox = sx - 1; oy = sy - 1; break;
    default: return false;
    }
    if (At(rx, ry, fx, fy))
        return true;
    return !IsOneCell(goodstype) && At(rx, ry, ox, oy);
}

bool CanReachShelf(const std::vector<int32_t>& powerups, int32_t goodstype, int32_t rx, int32_t ry,
                   int32_t sx, int32_t sy, int32_t direction)
{
    if (Has(powerups, kPowerUpAllSides)) {
        if (IsOneCell(goodstype))
            return At(rx, ry, sx + 1, sy) || At(rx, ry, sx, sy + 1) || At(rx, ry, sx, sy - 1) || At(rx, ry, sx - 1, sy);
        if (FrontOrBack(goodstype, direction, rx, ry, sx, sy))
            return true;
        if (direction == 1 || direction == 9)
            return At(rx, ry, sx, sy - 2) || At(rx, ry, sx, sy + 1);
        return At(rx, ry, sx + 1, sy) || At(rx, ry, sx - 2, sy);
    }
    if (Has(powerups, kPowerUpBothSides))
        return FrontOrBack(goodstype, direction, rx, ry, sx, sy);
    return ReachesFront(goodstype, direction, rx, ry, sx, sy);
}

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

// Cells are compared in 64 bits: a shelf at the edge of the 32-bit range
// has neighbours outside it.
bool At(int64_t rx, int64_t ry, int64_t x, int64_t y)
{
    return rx == x && ry == y;
}

bool FrontOrBack(int32_t goodstype, int32_t d, int32_t rx, int32_t ry, int32_t sx, int32_t sy)
{
    // Directions run 1 to 9; any other has no back, and must not overflow.
    const int32_t back = d >= 1 && d <= 9 ? 10 - d : 0;
    return ReachesFront(goodstype, d, rx, ry, sx, sy) || ReachesFront(goodstype, back, rx, ry, sx, sy);
}

} // namespace

bool ReachesFront(int32_t goodstype, int32_t direction, int32_t rx, int32_t ry, int32_t sx, int32_t sy)
{
    // The first cell is the front of every shelf; a two-cell shelf adds the
    // cell beside it.
    const int64_t x = sx, y = sy;
    int64_t fx = 0, fy = 0, ox = 0, oy = 0;
    switch (direction) {
    case 1: fx = x + 1; fy = y; ox = x + 1; oy = y - 1; break;
    case 3: fx = x; fy = y + 1; ox = x - 1; oy = y + 1; break;
    case 7: fx = x; fy = y - 1; ox = x - 1; oy = y - 1; break;
    case 9: fx = x - 1; fy = y; ox = x - 1; oy = y - 1; break;
    default: return false;
    }
    if (At(rx, ry, fx, fy))
        return true;
    return !IsOneCell(goodstype) && At(rx, ry, ox, oy);
}

bool CanReachShelf(const std::vector<int32_t>& powerups, int32_t goodstype, int32_t rx, int32_t ry,
                   int32_t sx, int32_t sy, int32_t direction)
{
    const int64_t x = sx, y = sy;
    if (Has(powerups, kPowerUpAllSides)) {
        if (IsOneCell(goodstype))
            return At(rx, ry, x + 1, y) || At(rx, ry, x, y + 1) || At(rx, ry, x, y - 1) || At(rx, ry, x - 1, y);
        if (FrontOrBack(goodstype, direction, rx, ry, sx, sy))
            return true;
        if (direction == 1 || direction == 9)
            return At(rx, ry, x, y - 2) || At(rx, ry, x, y + 1);
        return At(rx, ry, x + 1, y) || At(rx, ry, x - 2, y);
    }
    if (Has(powerups, kPowerUpBothSides))
        return FrontOrBack(goodstype, direction, rx, ry, sx, sy);
    return ReachesFront(goodstype, direction, rx, ry, sx, sy);
}

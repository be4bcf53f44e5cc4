#pragma once
#include <cstdint>
#include <vector>

// Whether a customer standing on route point (rx, ry) can take goods from a
// shelf at (sx, sy) facing `direction`. One-cell shelves (goods kinds 0, 1
// and 6) have a single front cell, the others two.
bool ReachesFront(int32_t goodstype, int32_t direction, int32_t rx, int32_t ry, int32_t sx, int32_t sy);

// The same, widened by the shelf's power-ups: 9101 opens the back side as
// well, 9102 every side.
bool CanReachShelf(const std::vector<int32_t>& powerups, int32_t goodstype, int32_t rx, int32_t ry,
                   int32_t sx, int32_t sy, int32_t direction);

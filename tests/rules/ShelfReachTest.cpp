#include "session/ShelfReach.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct ReachCase {
    std::vector<int32_t> powerups;
    int32_t goodstype;
    int32_t direction;
    int32_t rx, ry;
    bool reaches;
};

// Every shelf stands at (5, 5). Goods kind 0 is a one-cell shelf, kind 2 a
// two-cell one.
const ReachCase kCases[] = {
    // Front cells of a one-cell shelf, and the neighbours it does not reach.
    {{}, 0, 1, 6, 5, true},   {{}, 0, 1, 6, 4, false}, {{}, 0, 3, 5, 6, true},  {{}, 0, 3, 4, 6, false},
    {{}, 0, 7, 5, 4, true},   {{}, 0, 9, 4, 5, true},  {{}, 0, 9, 4, 4, false}, {{}, 6, 9, 4, 5, true},
    // Two-cell shelves reach from the cell beside the front as well.
    {{}, 2, 1, 6, 5, true},   {{}, 2, 1, 6, 4, true},  {{}, 2, 3, 5, 6, true},  {{}, 2, 3, 4, 6, true},
    {{}, 2, 7, 5, 4, true},   {{}, 2, 7, 4, 4, true},  {{}, 2, 9, 4, 5, true},  {{}, 2, 9, 4, 4, true},
    {{}, 2, 3, 5, 4, false},  {{}, 2, 3, 4, 4, false},
    // Directions other than 1, 3, 7, 9 reach nothing.
    {{}, 2, 2, 5, 6, false},  {{}, 0, 5, 6, 5, false}, {{9102}, 2, 5, 5, 6, false},
    // 9101 opens the back: direction 3 also from (5, 4) and (4, 4).
    {{9101}, 2, 3, 5, 4, true}, {{9101}, 2, 3, 4, 4, true}, {{9101}, 2, 3, 5, 6, true}, {{9101}, 2, 3, 6, 5, false},
    {{7, 9101}, 0, 1, 4, 5, true},
    // 9102: a one-cell shelf from all four neighbours, never diagonally.
    {{9102}, 1, 1, 6, 5, true}, {{9102}, 1, 1, 5, 6, true}, {{9102}, 1, 1, 5, 4, true}, {{9102}, 1, 1, 4, 5, true},
    {{9102}, 1, 1, 6, 6, false},
    // 9102 on a two-cell shelf: front and back, then the ends by direction.
    {{9102}, 2, 1, 4, 5, true}, {{9102}, 2, 1, 5, 3, true}, {{9102}, 2, 1, 5, 6, true}, {{9102}, 2, 1, 6, 5, true},
    {{9102}, 2, 1, 3, 5, false}, {{9102}, 2, 3, 6, 5, true}, {{9102}, 2, 3, 3, 5, true}, {{9102}, 2, 3, 5, 3, false},
    {{9101, 9102}, 2, 9, 5, 3, true},
};

TEST(ShelfReach, FollowsTheReachTable)
{
    for (const ReachCase& c : kCases) {
        EXPECT_EQ(CanReachShelf(c.powerups, c.goodstype, c.rx, c.ry, 5, 5, c.direction), c.reaches)
            << "goodstype " << c.goodstype << " direction " << c.direction << " point (" << c.rx << ", " << c.ry
            << ") powerups " << c.powerups.size();
    }
}

TEST(ShelfReach, CellsAtTheEdgeOfTheRangeDoNotWrapAround)
{
    // Wrapped 32-bit arithmetic would put the neighbour of INT32_MAX at INT32_MIN.
    EXPECT_FALSE(CanReachShelf({9102}, 1, INT32_MIN, 7, INT32_MAX, 7, 1));
    EXPECT_FALSE(CanReachShelf({}, 0, INT32_MAX, 7, INT32_MIN, 7, 9));
    EXPECT_TRUE(CanReachShelf({}, 0, INT32_MAX, 7, INT32_MAX - 1, 7, 1));
    EXPECT_FALSE(CanReachShelf({9101}, 2, 5, 4, 5, 5, INT32_MIN));
}

} // namespace

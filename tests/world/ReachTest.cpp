/*
 * Checks CanReachShelf with a table of route points around one shelf at (5, 5). Whether a point
 * reaches the shelf depends on the shelf's kind and direction and on the powerups 9101 and 9102,
 * which widen the reach.
 */
#include "world/Welcome.h"

#include <gtest/gtest.h>

using namespace world;

namespace {

struct ReachCase {
    const char* what;
    std::vector<int> powerups;
    int kind;
    int direction;
    Point route;
    bool reaches;
};

} // namespace

TEST(ReachTest, RoutePointsThatReachAShelfAtFiveFive)
{
    const Point shelf{5, 5};
    // Facing 3, the front is at y + 1, and a two-cell shelf also covers (4, 5), so it is reached
    // from (5, 6) and (4, 6). With 9101 the cells behind count too; with 9102 any cell sharing an
    // edge with the shelf does: (3, 5) touches (4, 5), but (2, 5) does not.
    const ReachCase cases[] = {
        {"two-cell facing 3, front cell", {}, 2, 3, {5, 6}, true},
        {"two-cell facing 3, second front cell", {}, 2, 3, {4, 6}, true},
        {"two-cell facing 3, behind", {}, 2, 3, {5, 4}, false},
        {"two-cell facing 3, beside the front", {}, 2, 3, {6, 6}, false},
        {"two-cell facing 3 with 9101, behind", {9101}, 2, 3, {5, 4}, true},
        {"two-cell facing 3 with 9101, behind second cell", {9101}, 2, 3, {4, 4}, true},
        {"one-cell facing 3, second cell is not there", {}, 0, 3, {4, 6}, false},
        {"one-cell facing 1", {}, 1, 1, {6, 5}, true},
        {"one-cell facing 9", {}, 6, 9, {4, 5}, true},
        {"one-cell facing 7", {}, 0, 7, {5, 4}, true},
        {"one-cell with 9102, any side", {9102}, 0, 1, {5, 6}, true},
        {"one-cell with 9102, diagonal", {9102}, 0, 1, {6, 6}, false},
        {"two-cell facing 1 with 9102, two above", {9102}, 3, 1, {5, 3}, true},
        {"two-cell facing 3 with 9102, left of second cell", {9102}, 3, 3, {3, 5}, true},
        {"two-cell facing 3 with 9102, far left", {9102}, 3, 3, {2, 5}, false},
        {"direction 5 reaches nothing", {}, 0, 5, {5, 6}, false},
    };
    for (const ReachCase& c : cases)
        EXPECT_EQ(CanReachShelf(c.powerups, c.kind, c.route, shelf, c.direction), c.reaches) << c.what;
}

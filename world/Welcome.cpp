/*
 * Replays the purchases reported for a group and counts the customers left with nothing open.
 * JudgeWelcome gives a Judge a copy of the guests' needs but a reference to the store, so needs
 * are used up on the copy while stock leaves the real shelves. Each purchase therefore meets the
 * state left by those before it, and a refused one changes nothing but a counter. The reach
 * functions work on map cells, with power-ups widening the front of a shelf to more sides.
 */
#include "world/Welcome.h"

#include "MsePacket.pb.h"

#include <algorithm>

namespace world {
namespace {

constexpr int kBuyAction = 1;
constexpr int kPowerUpBothSides = 9101;
constexpr int kPowerUpAround = 9102;

// Fruit, drinks and vegetables stand on one cell; every other kind on two.
bool OneCell(int kind)
{
    return kind == 0 || kind == 1 || kind == 6;
}

template <class T>
bool Has(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A one-cell shelf is reached from its four neighbours, whatever its direction. A two-cell shelf
// has six cells around it: two in front, two behind and one at either end.
bool ReachesAround(int kind, Point r, Point s, int direction)
{
    if (OneCell(kind))
        return r == Point{s.x + 1, s.y} || r == Point{s.x, s.y + 1} || r == Point{s.x, s.y - 1}
            || r == Point{s.x - 1, s.y};
    // 10 - direction is the opposite side: 1 pairs with 9 and 3 with 7.
    if (ReachesFront(kind, direction, r, s) || ReachesFront(kind, 10 - direction, r, s))
        return true;
    // Facing 1 or 9, the shelf fills s and the cell at y - 1, so its ends lie at y - 2 and y + 1.
    // Otherwise it fills s and the cell at x - 1.
    if (direction == 1 || direction == 9)
        return r == Point{s.x, s.y - 2} || r == Point{s.x, s.y + 1};
    return r == Point{s.x + 1, s.y} || r == Point{s.x - 2, s.y};
}

// The open need of the customer that a purchase of this kind covers, or null.
std::pair<int, int>* OpenNeed(std::vector<std::pair<int, int>>& needs, int kind, bool tycoon)
{
    // A tycoon's purchase goes to the first need still open, whatever kind it names; other guests
    // need a matching kind.
    for (auto& need : needs)
        if (need.second > 0 && (tycoon || need.first == kind))
            return &need;
    return nullptr;
}

struct Judge {
    WorldStore& store;
    const WorldCatalog& catalog;
    bool tycoon;
    std::vector<GuestWish> guests;
    WelcomeVerdict verdict;

    GuestWish* Guest(int id)
    {
        const auto it = std::find_if(guests.begin(), guests.end(), [&](const GuestWish& g) { return g.id == id; });
        return it == guests.end() ? nullptr : &*it;
    }

    bool OnRoute(Point p) const { return Has(store.route, p); }

    // Applies one purchase when it was possible; false when it was not.
    bool Apply(const ActionSet& a)
    {
        GuestWish* guest = Guest(a.id());
        WorldItem* shelf = store.Item(a.objectid());
        const Point at{a.posx(), a.posy()};
        if (a.actiontype() != kBuyAction || !guest || !shelf || !OnRoute(at))
            return false;
        const WorldGoods* prop = catalog.Goods(shelf->propid);
        const WorldGoods* goods = catalog.Goods(shelf->goodsid);
        if (!prop || prop->type != kShelfRecord || !goods)
            return false;
        if (!CanReachShelf(shelf->powerups, prop->goodstype, at, shelf->pos, shelf->direction))
            return false;
        const int n = a.goodsnum();
        // The message's goodstype is compared with the goods id on the shelf, not with its kind. A
        // hurtPer of 0 sets no limit per purchase.
        if (a.goodstype() != shelf->goodsid || n <= 0 || shelf->goodscount < n
            || (prop->hurtPer > 0 && n > prop->hurtPer))
            return false;
        auto* need = OpenNeed(guest->needs, goods->goodstype, tycoon);
        // A purchase is never split or cut down: with 1 piece still needed, buying 2 is refused
        // whole.
        if (!need || n > need->second)
            return false;
        need->second -= n;
        shelf->goodscount -= n;
        verdict.gold += goods->sellprice * n;
        return true;
    }
};

} // namespace

// A two-cell shelf has two front cells. One at (5, -1) facing 3 is reached from (5, 0) and (4, 0);
// a one-cell shelf there only from (5, 0). An unknown direction reaches nothing.
bool ReachesFront(int kind, int direction, Point r, Point s)
{
    const bool one = OneCell(kind);
    switch (direction) {
    case 1: return r == Point{s.x + 1, s.y} || (!one && r == Point{s.x + 1, s.y - 1});
    case 3: return r == Point{s.x, s.y + 1} || (!one && r == Point{s.x - 1, s.y + 1});
    case 7: return r == Point{s.x, s.y - 1} || (!one && r == Point{s.x - 1, s.y - 1});
    case 9: return r == Point{s.x - 1, s.y} || (!one && r == Point{s.x - 1, s.y - 1});
    default: return false;
    }
}

// The wider power-up is tested first, so it decides when a shelf has both.
bool CanReachShelf(const std::vector<int>& powerups, int kind, Point route, Point shelf, int direction)
{
    if (Has(powerups, kPowerUpAround))
        return ReachesAround(kind, route, shelf, direction);
    if (Has(powerups, kPowerUpBothSides))
        return ReachesFront(kind, direction, route, shelf) || ReachesFront(kind, 10 - direction, route, shelf);
    return ReachesFront(kind, direction, route, shelf);
}

WelcomeVerdict JudgeWelcome(WorldStore& store, const WorldGroup& group, std::vector<ActionSet> actions,
                            const WorldCatalog& catalog)
{
    Judge judge{store, catalog, group.tycoon, group.guests, {}};
    // Stable, so purchases with the same time keep the order in which they were handed in.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ActionSet& a, const ActionSet& b) { return a.time() < b.time(); });
    for (const ActionSet& a : actions)
        ++(judge.Apply(a) ? judge.verdict.accepted : judge.verdict.refused);
    judge.verdict.guests = static_cast<int>(judge.guests.size());
    // A guest without any needs counts as satisfied, since all_of is true for an empty list.
    for (const GuestWish& g : judge.guests)
        if (std::all_of(g.needs.begin(), g.needs.end(), [](const auto& n) { return n.second <= 0; }))
            ++judge.verdict.satisfied;
    return judge.verdict;
}

} // namespace world

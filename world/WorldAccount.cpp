/*
 * Builds a playable account from a seed and the catalog. MakeAccount sets the player's values, has
 * LayOutStore furnish one store after another, then fills the bag, the workers and the known
 * tycoons. The layout follows the reach rules of the welcome, so its positions, directions and
 * route belong together and must be changed together.
 */
#include "world/WorldAccount.h"

#include <algorithm>

namespace world {
namespace {

constexpr int kWorkers = 2;
constexpr int kStartBag = 200;
constexpr int kDecorationProp = 50001;

// The shelf prop of a kind raised by a number of levels along its upgrade chain.
const WorldGoods* ShelfAtLevel(const WorldCatalog& catalog, int kind, int raise)
{
    const WorldGoods* shelf = catalog.FirstShelf(kind);
    // Ends early at the last shelf of the chain, so a raise beyond it gives the highest one there
    // is.
    for (int i = 0; shelf && i < raise; ++i) {
        const WorldGoods* next = catalog.Goods(shelf->levelupid);
        if (!next)
            break;
        shelf = next;
    }
    return shelf;
}

// Shelves stand on both sides of a straight aisle (y = 0) that the customers
// walk; each faces the aisle, so that every shelf is in reach from the route.
WorldStore LayOutStore(const WorldCatalog& catalog, int level, int index)
{
    WorldStore store;
    store.index = index;
    store.mapId = 1001 + index;
    int n = 0;
    for (int kind = 0; kind < kGoodsKinds; ++kind) {
        // Stores 0, 1 and 2 get shelves raised by 0, 1 and 2 levels; store 3 starts again at 0.
        const WorldGoods* shelf = ShelfAtLevel(catalog, kind, index % 3);
        const WorldGoods* goods = catalog.BestGoods(kind, level);
        // A skipped kind does not advance n, so the shelves stand without gaps.
        if (!shelf || !goods)
            continue;
        WorldItem item;
        item.id = "s" + std::to_string(index) + "-" + std::to_string(n);
        item.propid = shelf->id;
        const bool below = n % 2 == 0;
        // Shelves sit at x = 2, 5, 8 and so on, in turn at y = 1 facing 7 and y = -1 facing 3. The
        // step of 3 leaves room for shelves that also fill the cell at x - 1.
        item.pos = {2 + 3 * n, below ? 1 : -1};
        item.direction = below ? 7 : 3;
        item.goodsid = goods->id;
        item.goodscount = shelf->maxCount / 2;
        // The second shelf gets the power-up that CanReachShelf treats as reach from front and
        // back.
        if (n == 1)
            item.powerups = {9101};
        store.items.push_back(item);
        ++n;
    }
    store.items.push_back({"d" + std::to_string(index), kDecorationProp, {0, 3}, 1, 0, 0, {}});
    // Runs past the last shelf: seven shelves end at x = 20 and the route at 22. Even without
    // shelves it has two points, so it is never empty.
    for (int x = 0; x <= 3 * n + 1; ++x)
        store.route.push_back({x, 0});
    return store;
}

} // namespace

// The pointer leads into the items vector and must not be kept once that vector grows.
WorldItem* WorldStore::Item(const std::string& id)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const WorldItem& i) { return i.id == id; });
    return it == items.end() ? nullptr : &*it;
}

bool WorldAccount::HasFreeWorker(int64_t nowMs) const
{
    return std::any_of(workers.begin(), workers.end(), [&](const Worker& w) { return w.busyUntilMs <= nowMs; });
}

WorldAccount MakeAccount(const AccountSeed& seed, const WorldCatalog& catalog)
{
    WorldAccount a;
    a.uin = seed.uin;
    a.uid = seed.uid;
    a.name = seed.name;
    a.level = std::max(1, seed.level);
    a.gold = seed.gold;
    // The same uin always starts the same random sequence, which makes a run repeatable.
    a.rng.seed(seed.uin);
    // At least one store, because Shown indexes the list without a check.
    const int stores = std::clamp(seed.stores, 1, kMaxStores);
    for (int i = 0; i < stores; ++i)
        a.stores.push_back(LayOutStore(catalog, a.level, i));
    a.shown = stores - 1;
    for (int kind = 0; kind < kGoodsKinds; ++kind)
        if (const WorldGoods* goods = catalog.BestGoods(kind, a.level))
            a.bag[goods->id] = kStartBag;
    a.workers.resize(kWorkers);
    const std::vector<int> tycoons = catalog.TycoonIds();
    for (int id : tycoons)
        if (seed.knowsEveryTycoon || catalog.Tycoon(id)->slv == 1)
            a.fame.friends[id] = {};
    if (!tycoons.empty())
        a.idleBosses.push_back({"boss-" + std::to_string(seed.uin), tycoons.front(), 1, 3, 0});
    return a;
}

} // namespace world

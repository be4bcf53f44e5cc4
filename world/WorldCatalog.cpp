/*
 * Keeps the game's records by id and answers lookups with pointers into its own maps, null when
 * nothing fits. Adding other records leaves such pointers valid, but they must not outlive the
 * catalog.
 */
#include "world/WorldCatalog.h"

namespace world {

const WorldGoods* WorldCatalog::Goods(int id) const
{
    const auto it = goods_.find(id);
    return it == goods_.end() ? nullptr : &it->second;
}

const WorldTycoon* WorldCatalog::Tycoon(int aid) const
{
    const auto it = tycoons_.find(aid);
    return it == tycoons_.end() ? nullptr : &it->second;
}

std::vector<const WorldGoods*> WorldCatalog::AllGoods() const
{
    std::vector<const WorldGoods*> out;
    for (const auto& [id, g] : goods_)
        if (g.type == kGoodsRecord)
            out.push_back(&g);
    return out;
}

std::vector<int> WorldCatalog::TycoonIds() const
{
    std::vector<int> out;
    for (const auto& [aid, t] : tycoons_)
        out.push_back(aid);
    return out;
}

const WorldGoods* WorldCatalog::FirstShelf(int kind) const
{
    const WorldGoods* best = nullptr;
    // Ranks shelves by the last two digits of the id: 201 comes before 103, as 1 is below 3. On a
    // tie the smaller id stays, since the map ascends and the test is strict.
    for (const auto& [id, g] : goods_)
        if (g.type == kShelfRecord && g.goodstype == kind && (!best || id % 100 < best->id % 100))
            best = &g;
    return best;
}

bool WorldCatalog::KindUnlocked(int kind, int level) const
{
    return BestGoods(kind, level) != nullptr;
}

const WorldGoods* WorldCatalog::BestGoods(int kind, int level) const
{
    const WorldGoods* best = nullptr;
    // The highest unlock level within reach wins, and equal levels go to the lower id. Goods with
    // an unlock level of 0 or less are never chosen.
    for (const WorldGoods* g : AllGoods())
        if (g->goodstype == kind && g->unlockLvl > 0 && g->unlockLvl <= level
            && (!best || g->unlockLvl > best->unlockLvl))
            best = g;
    return best;
}

std::string WorldCatalog::Name(int id) const
{
    const auto named = names_.find(id);
    return named != names_.end() ? named->second : std::string();
}

} // namespace world

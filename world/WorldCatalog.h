#pragma once
// The static game data the world plays by: goods, shelf props with their
// upgrade costs, and the tycoons. Filled from the game data tables, or by a
// test with a handful of records.

#include <map>
#include <string>
#include <vector>

namespace world {

constexpr int kShelfRecord = 4;
constexpr int kGoodsRecord = 7;
constexpr int kGoodsKinds = 7;

struct WorldGoods {
    int id = 0;
    int type = 0;
    int goodstype = 0;
    int price = 0;
    int sellprice = 0;
    int unlockLvl = 0;
    int maxCount = 0;
    int hurtPer = 0;
    int sellspeed = 0;
    int levelupid = 0;
    int costMoney = 0;
    int costTime = 0;
};

struct WorldTycoon {
    int aid = 0;
    int slv = 0;
    int weight = 0;
    int money = 0;
    int exp = 0;
    int pup = 0;
};

class WorldCatalog {
public:
    void AddGoods(const WorldGoods& goods) { goods_[goods.id] = goods; }
    void AddTycoon(const WorldTycoon& tycoon) { tycoons_[tycoon.aid] = tycoon; }
    // What the game page calls a goods; empty when nobody named it.
    void SetName(int id, std::string name) { names_[id] = std::move(name); }
    std::string Name(int id) const;

    const WorldGoods* Goods(int id) const;
    const WorldTycoon* Tycoon(int aid) const;
    // Goods records (type 7) in ascending id order.
    std::vector<const WorldGoods*> AllGoods() const;
    std::vector<int> TycoonIds() const;
    // The lowest-level shelf prop for a goods kind, or null.
    const WorldGoods* FirstShelf(int kind) const;
    // True when some goods of the kind is unlocked at this level.
    bool KindUnlocked(int kind, int level) const;
    // The best goods of a kind that the level allows, or null.
    const WorldGoods* BestGoods(int kind, int level) const;

private:
    std::map<int, WorldGoods> goods_;
    std::map<int, WorldTycoon> tycoons_;
    std::map<int, std::string> names_;
};

} // namespace world

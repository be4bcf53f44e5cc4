/*
 * Ties the game, its server, the figures and the fault switches into one object that can be
 * started, stopped and queried. CatalogFrom turns the data tables into the catalog the constructor
 * takes. Start loads accounts and sessions before the server opens its port, so a first client
 * already finds them. The last two methods give account details and sessions to callers outside
 * the game protocol.
 */
#include "world/World.h"

#include "model/CDataConfig.h"
#include "model/DisplayNames.h"

#include <random>

namespace world {

WorldCatalog CatalogFrom(const CDataConfig& data)
{
    WorldCatalog catalog;
    for (const auto& [id, r] : data.GoodsTable()) {
        // Filled by position, so the values must follow the field order of WorldGoods; swapping
        // two ints would still compile.
        catalog.AddGoods({r.id, r.type, r.goodstype, r.price, r.sellprice, r.unlock_lvl, r.maxCount, r.hurt_per,
                          r.sellspeed, r.levelupid, r.cost_money, r.cost_time});
        catalog.SetName(r.id, r.name);
    }
    for (const auto& [index, r] : data.SpecialGuestTable())
        catalog.AddTycoon({r.aid, r.slv, r.weight, r.money, r.exp, r.pup});
    return catalog;
}

// figures_ and faults_ are declared before the game and the server that receive them, so they are
// built first and destroyed last.
World::World(WorldCatalog catalog, IClock& clock, LogSink log)
    : game_(std::move(catalog), clock, figures_), server_(game_, figures_, faults_, std::move(log))
{
}

World::~World()
{
    Stop();
}

int World::Start(const WorldConfig& config)
{
    game_.SetFriendsPerAccount(config.friendsPerAccount);
    for (const ConfiguredAccount& a : config.accounts) {
        game_.AddAccount(a.seed);
        // An account without a configured secret gets no session here; IssueGameSession can give
        // it one later.
        if (!a.secret.empty())
            game_.RegisterSession(a.seed.uin, a.seed.uid, a.secret);
    }
    return server_.Start(config.gamePort, config.threads);
}

void World::Stop()
{
    server_.Stop();
}

int World::IssueGameSession(uint32_t uin, std::string& uid, std::string& secret)
{
    const auto account = game_.Account(uin);
    if (!account || account->uid.empty())
        return -1;
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    // 32 characters, each replaced by a random hex digit.
    std::string fresh(32, '0');
    for (char& c : fresh)
        c = kHex[random() % 16];
    // uid and secret are written only after the session is registered, so a failed call leaves the
    // caller's strings alone.
    if (!game_.RegisterSession(uin, account->uid, fresh))
        return -1;
    uid = account->uid;
    secret = fresh;
    return 0;
}

int World::DescribeStores(uint32_t uin, StorePage& page)
{
    const auto account = game_.Account(uin);
    if (!account)
        return -1;
    page = {account->name, account->level, account->gold, {}};
    for (const WorldStore& store : account->stores) {
        // A waiting tycoon is shown as a flag, ordinary customers as a number that stays 0 when no
        // group waits.
        StorePageStore shown{DisplayNames::StoreName(store.index), {}, 0, store.tycoonGroup.Waiting()};
        if (store.group.Waiting())
            shown.customersWaiting = static_cast<int>(store.group.guests.size());
        for (const WorldItem& item : store.items) {
            const WorldGoods* prop = game_.Catalog().Goods(item.propid);
            if (prop == nullptr || prop->type != kShelfRecord)
                continue;
            // An empty shelf is listed with an empty goods name, even if its last goods id is
            // still set.
            shown.shelves.push_back({DisplayNames::ShelfTypeName(prop->goodstype),
                                     item.goodscount > 0 ? game_.Catalog().Name(item.goodsid) : std::string(),
                                     item.goodscount});
        }
        page.stores.push_back(std::move(shown));
    }
    return 0;
}

} // namespace world

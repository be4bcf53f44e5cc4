// Shelf upgrading: while upgrade workers are free, raise the shelves the
// account's plan allows, lowest (or highest) level first.

#include "session/Upgrade.h"

#include "base/LogChannel.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "session/RequestSink.h"

#include <MsePacket.pb.h>

#include <algorithm>

namespace {

// The last two decimal digits of propid are the level: 1207 gives 7.
int32_t ShelfLevel(const ItemOnMap& shelf)
{
    return shelf.propid() % 100;
}

} // namespace

int UpgradeRule::UpgradeShelves(const MseMapInfo& scene, const MsePlayerInfo& player, int n)
{
    const AccountSettings& settings = context_.settings;
    if (settings.check_auto_shelf_levelup == 0)
        return -1;
    const int32_t store = scene.mapindex();
    // The range test must come before vendra_shelf is indexed. UpgradeShelf relies on it too, as
    // it takes store unchecked.
    if (store < 0 || store >= static_cast<int32_t>(AccountSettings::kStores) ||
        settings.vendra_shelf[static_cast<size_t>(store)] == 0)
        return -2;
    if (player.money() < settings.shelf_levelup_money_limit) {
        context_.log.Writef("您当前金币小于 %d ,【暂不升级货架】! [ 可在设置中调整该数值 ]", settings.shelf_levelup_money_limit);
        return -1;
    }
    // Pointers into scene, which stays unchanged while they are used.
    std::vector<const ItemOnMap*> shelves;
    for (const ItemOnMap& item : scene.items()) {
        const GoodsRecord* record = context_.data.FindGoods(item.propid());
        if (record != nullptr && record->type == CDataConfig::kShelfType)
            shelves.push_back(&item);
    }
    const bool lowFirst = settings.low_shelf_first != 0;
    // Stable, so shelves of equal level keep their order in the scene.
    std::stable_sort(shelves.begin(), shelves.end(), [lowFirst](const ItemOnMap* a, const ItemOnMap* b) {
        return lowFirst ? ShelfLevel(*a) < ShelfLevel(*b) : ShelfLevel(*a) > ShelfLevel(*b);
    });
    for (const ItemOnMap* shelf : shelves) {
        if (n < 1)
            break;
        // Only a request that went out uses up n; a refused shelf costs nothing and the next is
        // tried. With n 2 and the first shelf refused, the second and third can still be raised.
        if (UpgradeShelf(*shelf, static_cast<size_t>(store), player) == 0)
            --n;
    }
    return n;
}

int UpgradeRule::UpgradeShelf(const ItemOnMap& shelf, size_t store, const MsePlayerInfo& player)
{
    const AccountSettings& settings = context_.settings;
    const int32_t level = ShelfLevel(shelf);
    // The lower bound is included, the upper is not: with 3 and 10, levels 3 to 9 qualify.
    if (level < settings.shelf_level_low || level >= settings.shelf_level_high)
        return -1;
    const GoodsRecord& record = context_.data.Goods(shelf.propid());
    // goodstype is range-checked before it becomes part of the index into shelf_type, which holds
    // one switch per store and shelf kind.
    if (record.goodstype < 0 || record.goodstype >= static_cast<int32_t>(AccountSettings::kShelfKinds) ||
        settings.shelf_type[AccountSettings::ShelfTypeIndex(store, static_cast<size_t>(record.goodstype))] == 0)
        return -1;
    if (player.money() < record.cost_money) {
        context_.log.Write("金币不足！无法【升级货架】！");
        return -1;
    }
    MceShelfLevelUp request;
    request.set_id(shelf.id());
    request.set_levelupto(record.levelupid);
    if (context_.requests.SendRequest(request) != 0) {
        context_.log.Write("升级货架编码失败！");
        return -1;
    }
    return 0;
}

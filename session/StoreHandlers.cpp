// Handlers of the results of buying, restocking and shelf upgrading.

#include "model/CDataConfig.h"
#include "model/DisplayNames.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"
#include "session/HandlerSupport.h"

#include <MsePacket.pb.h>

namespace {

int32_t ShelfLevel(int32_t propid)
{
    return propid % 100;
}

} // namespace

int GameSession::OnMseBuyGood(const MseBuyGood& result)
{
    if (result.succ()) {
        std::string line = "【进货】成功！购买了 ";
        int64_t total = 0;
        GoodsBought bought;
        for (const BagItem& item : result.changeditems()) {
            bought.goods.push_back({item.typeid_(), item.count()});
            const GoodsRecord& goods = GameData().Goods(item.typeid_());
            line += Format("【数量%d %s】,", item.count(), goods.name.c_str());
            BagItem& entry = state.bag[item.typeid_()];
            entry.set_typeid_(item.typeid_());
            entry.set_count(Wrap32(int64_t{entry.count()} + item.count()));
            total += int64_t{item.count()} * goods.price;
        }
        bought.cost = Wrap32(total);
        line += Format("【金币 -%d】", bought.cost);
        if (result.money() > 0)
            state.player.set_money(result.money());
        Log().Write(line);
        Report(std::move(bought));
    } else {
        Log().Write(Format("【进货】失败！%d", result.error()));
    }
    round_.MoveOn(kStepAwaitGoodsBought, kStepAfterGoodsBought);
    return 0;
}

int GameSession::OnMseSetGood(const MseSetGood& result)
{
    // An answer to no request sent: its result is all there is to report,
    // and the count of pending requests stays as it is.
    if (restock_queue.empty()) {
        Log().Write(result.succ() ? "【补货成功】！" : Format("补货失败！code:%d", result.error()));
        return 0;
    }
    const SetGood request = restock_queue.front();
    restock_queue.pop_front();
    if (result.succ()) {
        const GoodsRecord& goods = GameData().Goods(request.typeid_());
        auto inBag = state.bag.find(request.typeid_());
        if (inBag != state.bag.end())
            inBag->second.set_count(Wrap32(int64_t{inBag->second.count()} - request.num()));
        int32_t level = 0;
        if (ItemOnMap* shelf = state.FindShelf(request.shelfid())) {
            // Other goods than the shelf's were put up in their place (the
            // restock asked for room for a full shelf): the shelf now holds
            // only them, and welcomes must offer them, not the old ones.
            if (shelf->goodsid() == request.typeid_()) {
                shelf->set_goodscount(Wrap32(int64_t{shelf->goodscount()} + request.num()));
            } else {
                shelf->set_goodsid(request.typeid_());
                shelf->set_goodscount(request.num());
            }
            level = ShelfLevel(shelf->propid());
        }
        Log().Write(Format("【补货成功】！ 给 %d级【%s】 补充了 %d 个【%s】", level,
            DisplayNames::ShelfTypeName(goods.goodstype).c_str(), request.num(), goods.name.c_str()));
        Report(ShelfRestocked{request.typeid_(), request.num(), level});
    } else {
        Log().Write(Format("补货失败！code:%d", result.error()));
    }
    --pending_restocks;
    if (pending_restocks <= 0)
        round_.MoveOn(kStepAwaitRestocked, kStepStoreStocked);
    return 0;
}

int GameSession::OnMseShelfLevelUp(const MseShelfLevelUp& result)
{
    if (result.returnresult() != 1) {
        Log().Write("升级货架失败！");
        return 0;
    }
    const GoodsRecord& upgraded = GameData().Goods(result.levelupto());
    Log().Write(Format("【升级货架】成功！升级为 %d级【%s】", ShelfLevel(upgraded.id), upgraded.name.c_str()));
    ItemOnMap* shelf = state.FindShelf(result.id());
    const int32_t cost = shelf != nullptr ? GameData().Goods(shelf->propid()).cost_money : 0;
    Report(ShelfUpgraded{result.levelupto(), ShelfLevel(upgraded.id), cost});
    if (shelf == nullptr)
        return 0;
    // The worker rests for as long as the upgrade from the old level takes.
    AddTimedEvent(TimedEvent::kWorkerRested, shelf->id(), GameData().Goods(shelf->propid()).cost_time, 0);
    shelf->set_propid(result.levelupto());
    StoreCurrentScene();
    return 0;
}

int GameSession::OnMseShelfLevelUpList(const MseShelfLevelUpList& queue)
{
    int freeWorkers = 0;
    for (const ShelfLevelUpDetail& worker : queue.details()) {
        if (!worker.open())
            continue;
        if (worker.endtime() > 0)
            AddTimedEvent(TimedEvent::kWorkerRested, worker.id(), worker.endtime(), 0);
        else
            ++freeWorkers;
    }
    if (freeWorkers > 0) {
        const MseMapInfo scene = state.scene;
        UpgradeShelves(scene, state.player, freeWorkers);
    }
    Pages().ShowQueue(queue);
    return 0;
}

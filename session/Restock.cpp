// Goods buying and shelf restocking: keep the warehouse stocked with the
// best goods the player's level allows and the store's shelves filled.

#include "session/Restock.h"

#include "base/LogChannel.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "model/GameState.h"
#include "session/GameClock.h"
#include "session/HandlerSupport.h"
#include "session/RequestSink.h"

// Picks the goods of this kind with the highest unlock level among those the bag holds at least
// wanted of, so enough stock counts before level. With wanted at 30, level 12 goods held 20 times
// lose to level 8 goods held 50 times.
std::optional<BagChoice> RestockRule::ChooseBagGoods(int32_t kind, int32_t wanted) const
{
    std::optional<BagChoice> best;
    int32_t bestLevel = 0;
    for (const auto& [typeId, item] : context_.state.bag) {
        const GoodsRecord* record = context_.data.FindGoods(typeId);
        if (record == nullptr || record->type != CDataConfig::kGoodsType || record->goodstype != kind)
            continue;
        // bestLevel starts at 0 and the comparison is strict: goods with an unlock level of 0 or
        // below are passed over, and on equal levels the first one met stays.
        if (item.count() < wanted || record->unlock_lvl <= bestLevel)
            continue;
        best = BagChoice{typeId, item.count()};
        bestLevel = record->unlock_lvl;
    }
    return best;
}

// Fills one slot per goods kind, 0 to 6, with the highest-level unlocked goods on the price list.
// A slot stays empty when the kind is not in needed_goods or nothing qualifies.
std::array<std::optional<int32_t>, RestockRule::kGoodsKinds> RestockRule::ChooseGoodsToBuy() const
{
    std::array<std::optional<int32_t>, kGoodsKinds> chosen;
    std::array<int32_t, kGoodsKinds> chosenLevel{};
    for (const PriceItem& price : context_.state.prices.prices()) {
        if (price.islock())
            continue;
        const GoodsRecord* record = context_.data.FindGoods(price.typeid_());
        // The range check must come before kind is used as an index into the two arrays below.
        if (record == nullptr || record->goodstype < 0 || record->goodstype >= kGoodsKinds ||
            context_.state.needed_goods.count(record->goodstype) == 0)
            continue;
        if (record->unlock_lvl <= 0 || record->unlock_lvl > context_.state.player.level())
            continue;
        const auto kind = static_cast<size_t>(record->goodstype);
        if (record->unlock_lvl > chosenLevel[kind]) {
            chosen[kind] = price.typeid_();
            chosenLevel[kind] = record->unlock_lvl;
        }
    }
    return chosen;
}

// Puts every kind's purchase into one request. gold is a local budget reduced line by line, so
// that the lines together stay affordable; the player's own money changes only when the answer is
// handled.
int RestockRule::BuyGoods()
{
    const AccountSettings& settings = context_.settings;
    int64_t gold = context_.state.player.money();
    MceBuyGood request;
    for (const std::optional<int32_t>& typeId : ChooseGoodsToBuy()) {
        if (!typeId)
            continue;
        const auto held = context_.state.bag.find(*typeId);
        if (held != context_.state.bag.end() && held->second.count() >= settings.buy_goods_less_then)
            continue;
        // Widened before multiplying: a price of 50000 times 50000 pieces is 2.5 billion, past the
        // 32-bit range.
        const int64_t cost = static_cast<int64_t>(context_.data.Goods(*typeId).price) * settings.buy_goods_num;
        // Returning here drops the whole request, including the kinds already added to it.
        if (cost > gold) {
            context_.log.Write("金币不足！无法【进货】！！");
            return -1;
        }
        BuyGood* buy = request.add_actions();
        buy->set_typeid_(*typeId);
        buy->set_num(settings.buy_goods_num);
        gold -= cost;
    }
    if (request.actions_size() == 0)
        return -1;
    if (context_.requests.SendRequest(request) != 0) {
        context_.log.Write("进货编码失败！！");
        return -1;
    }
    context_.log.Write("正在进货…");
    return 0;
}

int RestockRule::RestockShelves()
{
    int result = -1;
    for (const ItemOnMap& shelf : context_.state.scene.items()) {
        const GoodsRecord* record = context_.data.FindGoods(shelf.propid());
        if (record == nullptr || record->type != CDataConfig::kShelfType || shelf.leftsecond() > 0)
            continue;
        // less_percent 50 on a shelf for 40 gives a threshold of 20: a shelf holding 25 is left
        // alone, one holding 15 is refilled.
        if (context_.settings.less_percent * record->maxCount * 0.01 <= shelf.goodscount())
            continue;
        // The server's count may be anything: a negative one must not wrap the need.
        const int32_t missing = Clamp32(int64_t{record->maxCount} - shelf.goodscount());
        const std::optional<BagChoice> goods = ChooseBagGoods(record->goodstype, missing);
        if (!goods) {
            context_.log.Write("【补货】没有足够的货物！");
            continue;
        }
        // The same goods top the shelf up, other goods replace what is there. With 10 of 40 left
        // that is room for 30 or for 40; the bag was only checked for 30, hence the min below.
        const int32_t room = goods->typeId == shelf.goodsid() ? missing : record->maxCount;
        MceSetGood request;
        SetGood* action = request.add_actions();
        action->set_shelfid(shelf.id());
        action->set_typeid_(goods->typeId);
        action->set_num(std::min(goods->count, room));
        action->set_actiontick(context_.game_clock.Now());
        if (context_.requests.SendRequest(request) != 0)
            continue;
        // Only requests that went out are queued, since answers are matched to them by order
        // alone.
        Remember(*action);
        result = 0;
    }
    return result;
}

std::optional<SetGood> RestockRule::TakeAnswered()
{
    if (pending_.empty())
        return std::nullopt;
    SetGood request = std::move(pending_.front());
    pending_.pop_front();
    return request;
}

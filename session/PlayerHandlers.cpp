// Handlers of the connection's initial information: player, stores, prices,
// paths, unlocks and bag.

#include "model/DisplayNames.h"
#include "session/GameSession.h"
#include "session/HandlerSupport.h"

#include <MsePacket.pb.h>

int GameSession::OnMseAuthState()
{
    Log().Write("连接服务器成功！");
    SendInit();
    return 0;
}

// Decoded in place: a failure leaves the player empty or partly filled and
// the round waiting for a good one.
int GameSession::OnMsePlayerInfo()
{
    state_.have_player = true;
    if (state_.player.has_name())
        state_.player.set_name(DisplayNames::DisplayText(state_.player.name()));
    Log().Write("更新用户信息成功！");
    Report(PlayerSeen{state_.player.level(), state_.player.money(), state_.player.exp()});
    Pages().ShowPlayer(state_.player, state_.scene_index);
    round_.Hear(RoundNews::kPlayer);
    return 0;
}

int GameSession::OnMseMapInfo()
{
    Log().Write("加载场景信息成功！");
    state_.scene_index = state_.scene.mapindex();
    state_.have_scene = true;
    StoreCurrentScene();
    Pages().ShowScene(state_.scene);
    Pages().ShowCurrentStore(state_.scene_index);
    SendMapDetail();
    return 0;
}

int GameSession::OnMseMapDetail(const MseMapDetail&)
{
    round_.Hear(RoundNews::kMapDetail);
    return 0;
}

int GameSession::OnMseSelectMap()
{
    // The new store's information follows; player and bag stay valid.
    state_.have_scene = false;
    state_.have_prices = false;
    state_.have_tycoons = false;
    state_.have_player = true;
    state_.have_bag = true;
    round_.Hear(RoundNews::kStoreSelected);
    SendMapDetail();
    return 0;
}

int GameSession::OnMsePriceList()
{
    state_.have_prices = true;
    return 0;
}

int GameSession::OnMsePathFind(MsePathFind& paths)
{
    state_.paths.Swap(&paths);
    return 0;
}

int GameSession::OnMseUnLockInfo(const MseUnLockInfo& unlocks)
{
    for (const GuestUnlockList& list : unlocks.guestlist()) {
        for (const GuestUnLockInfo& guest : list.guestinfo()) {
            if (guest.unlocktype() != 0)
                state_.needed_goods.insert(guest.needtype().begin(), guest.needtype().end());
        }
    }
    state_.have_unlock = true;
    return 0;
}

int GameSession::OnMseBagInfo(const MseBagInfo& bag)
{
    state_.have_bag = true;
    // Items the message leaves out keep their last count.
    for (const BagItem& item : bag.goods())
        state_.bag[item.typeid_()] = item;
    Pages().ShowBag(bag);
    return 0;
}

int GameSession::OnMseFreshShelf(const MseFreshShelf& fresh)
{
    for (const ItemOnMap& item : fresh.items()) {
        if (ItemOnMap* known = state_.FindShelf(item.id()))
            *known = item;
        else
            *state_.scene.add_items() = item;
    }
    return 0;
}

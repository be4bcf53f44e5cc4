// Handlers of the connection's initial information: player, stores, prices,
// paths, unlocks and bag.

#include "model/DisplayNames.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"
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
    state.have_player = true;
    if (state.player.has_name())
        state.player.set_name(DisplayNames::DisplayText(state.player.name()));
    Log().Write("更新用户信息成功！");
    Report(PlayerSeen{state.player.level(), state.player.money(), state.player.exp()});
    Pages().ShowPlayer(state.player, scene_index);
    round_.MoveOn(kStepAwaitPlayer, kStepInitialInfo);
    return 0;
}

int GameSession::OnMseMapInfo()
{
    Log().Write("加载场景信息成功！");
    scene_index = state.scene.mapindex();
    state.have_scene = true;
    StoreCurrentScene();
    Pages().ShowScene(state.scene);
    Pages().ShowCurrentStore(scene_index);
    SendMapDetail();
    return 0;
}

int GameSession::OnMseMapDetail(const MseMapDetail&)
{
    round_.MoveOn(kStepAwaitMapDetail, kStepAfterMapDetail);
    return 0;
}

int GameSession::OnMseSelectMap()
{
    // The new store's information follows; player and bag stay valid.
    state.have_scene = false;
    state.have_prices = false;
    state.have_tycoons = false;
    state.have_player = true;
    state.have_bag = true;
    round_.MoveOn(kStepAwaitSelectMap, kStepAwaitMapDetail);
    SendMapDetail();
    return 0;
}

int GameSession::OnMsePriceList()
{
    state.have_prices = true;
    return 0;
}

int GameSession::OnMsePathFind(MsePathFind& paths)
{
    state.paths.Swap(&paths);
    return 0;
}

int GameSession::OnMseUnLockInfo(const MseUnLockInfo& unlocks)
{
    for (const GuestUnlockList& list : unlocks.guestlist()) {
        for (const GuestUnLockInfo& guest : list.guestinfo()) {
            if (guest.unlocktype() != 0)
                state.needed_goods.insert(guest.needtype().begin(), guest.needtype().end());
        }
    }
    state.have_unlock = true;
    return 0;
}

int GameSession::OnMseBagInfo(const MseBagInfo& bag)
{
    state.have_bag = true;
    // Items the message leaves out keep their last count.
    for (const BagItem& item : bag.goods())
        state.bag[item.typeid_()] = item;
    Pages().ShowBag(bag);
    return 0;
}

int GameSession::OnMseFreshShelf(const MseFreshShelf& fresh)
{
    for (const ItemOnMap& item : fresh.items()) {
        if (ItemOnMap* known = state.FindShelf(item.id()))
            *known = item;
        else
            *state.scene.add_items() = item;
    }
    return 0;
}

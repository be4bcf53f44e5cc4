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
    have_player = 1;
    if (state.player.has_name())
        state.player.set_name(DisplayNames::DisplayText(state.player.name()));
    Log().Write("更新用户信息成功！");
    Pages().ShowPlayer(state.player, scene_index);
    MoveOn(kStepAwaitPlayer, kStepInitialInfo);
    return 0;
}

int GameSession::OnMseMapInfo()
{
    Log().Write("加载场景信息成功！");
    scene_index = state.scene.mapindex();
    have_scene = 1;
    StoreCurrentScene();
    Pages().ShowScene(state.scene);
    Pages().ShowCurrentStore(scene_index);
    SendMapDetail();
    return 0;
}

int GameSession::OnMseMapDetail(const MseMapDetail&)
{
    MoveOn(kStepAwaitMapDetail, kStepAfterMapDetail);
    return 0;
}

int GameSession::OnMseSelectMap()
{
    // The new store's information follows; player and bag stay valid.
    have_scene = 0;
    have_prices = 0;
    have_tycoons = 0;
    have_player = 1;
    have_bag = 1;
    MoveOn(kStepAwaitSelectMap, kStepAwaitMapDetail);
    SendMapDetail();
    return 0;
}

int GameSession::OnMsePriceList()
{
    have_prices = 1;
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
    have_unlock = 1;
    return 0;
}

int GameSession::OnMseBagInfo(const MseBagInfo& bag)
{
    have_bag = 1;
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

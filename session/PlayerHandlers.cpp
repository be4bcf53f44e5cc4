// Handlers of the connection's initial information: player, stores, prices,
// paths, unlocks and bag, and the messages that are only decoded.

#include "model/DisplayNames.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"
#include "session/HandlerSupport.h"

#include <MsePacket.pb.h>

namespace {

// Messages the round does not use: a body that does not decode is still
// reported.
template <typename Message>
int DecodeOnly(GameSession& session, const uint8_t* body, int length, const char* failureText = nullptr)
{
    Message message;
    return DecodeBody(session, message, body, length, failureText) ? 0 : -1;
}

} // namespace

int GameSession::OnMseAuthState(const uint8_t*, int)
{
    Log().Write("连接服务器成功！");
    SendInit();
    return 0;
}

int GameSession::OnMsePlayerInfo(const uint8_t* body, int length)
{
    // Decoded in place: a failure leaves the player empty or partly filled
    // and the round waiting for a good one.
    if (!DecodeBody(*this, state.player, body, length, "解析用户信息失败！"))
        return -1;
    have_player = 1;
    if (state.player.has_name())
        state.player.set_name(DisplayNames::DisplayText(state.player.name()));
    Log().Write("更新用户信息成功！");
    Pages().ShowPlayer(state.player, scene_index);
    if (round_step == kStepAwaitPlayer)
        round_step = kStepInitialInfo;
    return 0;
}

int GameSession::OnMseMapInfo(const uint8_t* body, int length)
{
    if (!DecodeBody(*this, state.scene, body, length, "解析场景信息失败！"))
        return -1;
    Log().Write("加载场景信息成功！");
    scene_index = state.scene.mapindex();
    have_scene = 1;
    StoreCurrentScene();
    Pages().ShowScene(state.scene);
    Pages().ShowCurrentStore(scene_index);
    SendMapDetail();
    return 0;
}

int GameSession::OnMseMapDetail(const uint8_t* body, int length)
{
    if (DecodeOnly<MseMapDetail>(*this, body, length) != 0)
        return -1;
    if (round_step == kStepAwaitMapDetail)
        round_step = kStepAfterMapDetail;
    return 0;
}

int GameSession::OnMseSelectMap(const uint8_t*, int)
{
    // The new store's information follows; player and bag stay valid.
    have_scene = 0;
    have_prices = 0;
    have_tycoons = 0;
    have_player = 1;
    have_bag = 1;
    round_step = kStepAwaitMapDetail;
    SendMapDetail();
    return 0;
}

int GameSession::OnMsePriceList(const uint8_t* body, int length)
{
    if (!DecodeBody(*this, state.prices, body, length))
        return -1;
    have_prices = 1;
    return 0;
}

int GameSession::OnMsePathFind(const uint8_t* body, int length)
{
    MsePathFind paths;
    if (!DecodeBody(*this, paths, body, length))
        return -1;
    state.paths.Swap(&paths);
    return 0;
}

int GameSession::OnMseUnLockInfo(const uint8_t* body, int length)
{
    MseUnLockInfo unlocks;
    if (!DecodeBody(*this, unlocks, body, length))
        return -1;
    for (const GuestUnlockList& list : unlocks.guestlist()) {
        for (const GuestUnLockInfo& guest : list.guestinfo()) {
            if (guest.unlocktype() != 0)
                state.needed_goods.insert(guest.needtype().begin(), guest.needtype().end());
        }
    }
    have_unlock = 1;
    return 0;
}

int GameSession::OnMseBagInfo(const uint8_t* body, int length)
{
    MseBagInfo bag;
    if (!DecodeBody(*this, bag, body, length))
        return -1;
    have_bag = 1;
    // Items the message leaves out keep their last count.
    for (const BagItem& item : bag.goods())
        state.bag[item.typeid_()] = item;
    Pages().ShowBag(bag);
    return 0;
}

int GameSession::OnMseFreshShelf(const uint8_t* body, int length)
{
    MseFreshShelf fresh;
    if (!DecodeBody(*this, fresh, body, length))
        return -1;
    for (const ItemOnMap& item : fresh.items()) {
        if (ItemOnMap* known = state.FindShelf(item.id()))
            *known = item;
        else
            *state.scene.add_items() = item;
    }
    return 0;
}

int GameSession::OnMseAddAchievement(const uint8_t* body, int length)
{
    return DecodeOnly<MseAddAchievement>(*this, body, length);
}

int GameSession::OnMseFriendBusInfo(const uint8_t* body, int length)
{
    return DecodeOnly<MseFriendBusInfo>(*this, body, length);
}

int GameSession::OnMseGiftPacketList(const uint8_t* body, int length)
{
    return DecodeOnly<MseGiftPacketList>(*this, body, length);
}

int GameSession::OnMseGusetBoxInfo(const uint8_t* body, int length)
{
    return DecodeOnly<MseGusetBoxInfo>(*this, body, length);
}

int GameSession::OnMseLimit(const uint8_t* body, int length)
{
    return DecodeOnly<MseLimit>(*this, body, length);
}

int GameSession::OnMseOption(const uint8_t* body, int length)
{
    return DecodeOnly<MseOption>(*this, body, length, "解析Option失败！");
}

int GameSession::OnMseRecentlyConsumeActions(const uint8_t* body, int length)
{
    return DecodeOnly<MseRecentlyConsumeActions>(*this, body, length);
}

int GameSession::OnMseSpecialGuest(const uint8_t* body, int length)
{
    return DecodeOnly<MseSpecialGuest>(*this, body, length);
}

int GameSession::OnMseTodayPickCount(const uint8_t* body, int length)
{
    return DecodeOnly<MseTodayPickCount>(*this, body, length);
}

int GameSession::OnMseWheelInfo(const uint8_t* body, int length)
{
    return DecodeOnly<MseWheelInfo>(*this, body, length, "解析WheelInfo失败！");
}

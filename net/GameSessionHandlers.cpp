// The server message handlers. Until their rules are in, a routed message
// is accepted and changes nothing.

#include "model/GameSession.h"

int GameSession::OnMseActivetyGuest(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseAddAchievement(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseAddGuests(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseAuthState(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseBagInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseBuyGood(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseEndGroupBuying(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseFreshShelf(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseFriendBusInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseFriendList(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseGiftPacketList(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseGusetBoxInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseHelpFriendFake(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseLimit(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseMapDetail(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseMapInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseOption(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMsePathFind(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMsePlayerInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMsePopUp(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMsePriceList(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseRecentlyConsumeActions(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseSelectMap(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseSetGood(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseShelfLevelUp(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseShelfLevelUpList(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseSpecialGuest(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseStartGroupBuying(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseTodayPickCount(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseUnLockInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseVisit(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseWheelInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseFriendPointInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseIdleBossOnMapInfo(const uint8_t*, int)
{
    return 0;
}

int GameSession::OnMseIdleBossReward(const uint8_t*, int)
{
    return 0;
}

#include "net/CommandTable.h"

namespace {

const char* const kServerNames[CommandTable::kServerCount] = {
    "MseActivetyGuest", "MseAddAchievement", "MseAddEmployee", "MseAddEmployeeBlood",
    "MseAddEmployeeOnMap", "MseAddGuests", "MseAddItemOnMap", "MseAddMoney", "MseAskAchievement",
    "MseAuthState", "MseBagInfo", "MseBroadcastMessage", "MseBusChange", "MseBusFriendDeal",
    "MseBusInfo", "MseBusRemove", "MseBusReward", "MseBusTravelInfo", "MseBuyGood", "MseBuyItem",
    "MseCancelLevelUp", "MseCancelRecentlyFriendActions", "MseCancelShelfBuild",
    "MseChristmasInfo", "MseDelAchievement", "MseDeleteReward", "MseEmployeeLevelInfo",
    "MseEmployeeShopList", "MseEmployeeSkillLevelUp", "MseEndGroupBuying", "MseExpandRegion",
    "MseFreshShelf", "MseFriendBusInfo", "MseFriendList", "MseGarbageItemSet", "MseGemSyn",
    "MseGetAward", "MseGetDeleteReward", "MseGetHistoryReward", "MseGetLoginReward",
    "MseGiftPacketList", "MseGive", "MseGuestBoxHelp", "MseGusetBoxInfo", "MseGuestBoxOpen",
    "MseHelpFriendFake", "MseHireEmployee", "MseHireFriend", "MseHistoryMapGuset",
    "MseInitEmployeeInfo", "MseInitEmployeeSkillInfo", "MseInitFreshManInfo",
    "MseLearnEmployeeSkill", "MseLeaveMessage", "MseLevelInfo", "MseLimit", "MseLoginReward",
    "MseMapDetail", "MsePathInfo", "MseMapInfo", "MseMapLite", "MseModifyAchievement",
    "MseModifyEmployeeInfo", "MseModifyEmployeeOnMap", "MseOpenAccList", "MseOption",
    "MsePathFind", "MsePickGuest", "MsePlayerInfo", "MsePopUp", "MsePriceList",
    "MsePublicPraiseInfo", "MseQPointRecord", "MseRandomEvent", "MseReadADMax", "MseReadMax",
    "MseRecentlyConsumeActions", "MseRecentlyFriendActions", "MseRecentlyMessageList",
    "MseRemoveEmployee", "MseRemoveEmployeeOnMap", "MseRemoveGarbage", "MseRemoveItemsOnMap",
    "MseSelectMap", "MseSell", "MseSetFriendAction", "MseSetGood", "MseSetItem",
    "MseShelfAccelerate", "MseShelfLevelUp", "MseShelfLevelUpList", "MseShelfPowerUp",
    "MseSignleDetail", "MseSpecialGuest", "MseStartGroupBuying", "MseTakeAwayBlock",
    "MseTakeGuestAway", "MseThirstItemSet", "MseTodayPickCount", "MseTreasureBoxHelp",
    "MseTreasureBoxInfo", "MseTreasureBoxOpen", "MseUnlockEmployeePos", "MseUnLockGoods",
    "MseUnLockInfo", "MseUpdateFreshManInfo", "MseUse", "MseVisit", "MseWater", "MseWheel",
    "MseWheelInfo", "MseWeiboGetReward", "MseInfoLite", "MseDallyActionList",
    "MseDallyActionReward", "MseWheelReward", "MseCDKey", "MseRecall", "MseRecallChangeRate",
    "MseRecallInfo", "MseWeiBoInfo", "MseWeiBoReward", "MseBoxLotteryChange",
    "MseBoxLotterySelect", "MseCupExchange", "MseCupInfo", "MseItemExchange", "MseWheelInfoLogin",
    "MseWheelLogin", "MseCupOnMapInfo", "MseCupReward", "MseTree", "MseSpecialGuestSelect",
    "MseQQUnionBuyPacket", "MseFuncSwich", "MseMultiLevelFriendBuy", "MseMultiLevelFriendGet",
    "MseMultiLevelFriendInfo", "MseMultiLevelFriendItem", "MseFriendPointInfo",
    "MseIdleBossOnMapInfo", "MseIdleBossReward", "MseChallengeGetReward", "MseChallengeHelp",
    "MseChallengeInfo", "MseChallengeRecordAction",
};

const char* const kClientNames[CommandTable::kClientCount] = {
    "MceActivetyGuest", "MceAddEmployee", "MceAddEmployeeBlood", "MceAskAchievement",
    "MceBusChange", "MceBusFriendDeal", "MceBusFriendRoute", "MceBusReward", "MceBusTravelInfo",
    "MceBuyGood", "MceBuyItem", "MceCancelLevelUp", "MceCancelRecentlyFriendActions",
    "MceCancelShelfBuild", "MceEmployeeLevelInfo", "MceEmployeeSkillLevelUp", "MceEndGroupBuying",
    "MceEndGroupBuyingEx", "MceExpandRegion", "MceGemSyn", "MceGetAward", "MceGetDeleteReward",
    "MceGetHistoryReward", "MceGetLoginReward", "MceGive", "MceGuestBoxHelp", "MceGuestBoxOpen",
    "MceHeartbeat", "MceHelpFriendFake", "MceHireEmployee", "MceHireFriend", "MceHistoryMapGuest",
    "MceInit", "MceLearnEmployeeSkill", "MceLeaveMessage", "MceLevelInfo", "MceMapDetail",
    "MceMarkAchievementRead", "MceMarkAllMessageRead", "MceMarkLevelInfoRead",
    "MceMarkUnlockGuestRead", "MceModifyEmployeeInfo", "MceModifyEmployeeOnMap", "MceOpenAccList",
    "MceOption", "McePickGuest", "McePopUp", "McePublicPraiseInfo", "MceReadADMax", "MceReadMax",
    "MceRemoveEmployee", "MceRemoveGarbage", "MceSelectMap", "MceSell", "MceSetFriendAction",
    "MceSetGood", "MceSetItem", "MceShelfAccelerate", "MceShelfLevelUp", "MceShelfPowerUp",
    "MceSignleDetail", "MceSpecialGuest", "MceStartGroupBuying", "MceTakeAwayBlock",
    "MceTakeGuestAway", "MceTreasureBoxHelp", "MceTreasureBoxOpen", "MceUnlockEmployeePos",
    "MceUnLockGoods", "MceUpdateFreshManInfo", "MceUse", "MceVist", "MceWater", "MceWheel",
    "MceWheelHelp", "MceGetServerVersion", "MceWeiboGetReward", "MceFullWindow",
    "MceDallyActionReward", "MceWheelReward", "MceCDKey", "MceRecall", "MceRecallChangeRate",
    "MceWeiBoInfo", "MceWeiBoReward", "MceBoxLotteryChange", "MceBoxLotteryClose",
    "MceBoxLotterySelect", "MceCupExchange", "MceItemExchange", "MceWheelLogin", "MceCupReward",
    "MceTree", "MceSpecialGuestEnd", "MceSpecialGuestSelect", "MceMultiLevelFrienBuy",
    "MceMultiLevelFriendChangeItem", "MceMultiLevelFriendGet", "MceIdleBossReward",
    "MceChallengeConsumePoints", "MceChallengeGetReward", "MceChallengeHelp",
    "MceChallengeRecordAction", "MceChallengeSelectSponsor",
};

} // namespace

CommandTable::CommandTable()
{
    for (int i = 0; i < kServerCount; ++i)
        commands_.emplace(kServerNames[i], kFirstServerCommand + i);
    for (int i = 0; i < kClientCount; ++i)
        commands_.emplace(kClientNames[i], kFirstClientCommand + i);
}

int CommandTable::Find(const std::string& name) const
{
    const auto found = commands_.find(name);
    return found == commands_.end() ? -1 : found->second;
}

const char* CommandTable::NameOf(int command)
{
    if (command >= kFirstServerCommand && command < kFirstServerCommand + kServerCount)
        return kServerNames[command - kFirstServerCommand];
    if (command >= kFirstClientCommand && command < kFirstClientCommand + kClientCount)
        return kClientNames[command - kFirstClientCommand];
    return nullptr;
}

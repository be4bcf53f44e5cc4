#pragma once
// Binds every message name of the game schema to the command number it
// travels under: server messages 512-657, client requests 1024-1127, each
// range dense and in a fixed order. Everything here is known at compile
// time, so a message type's command is a constant, never a lookup.

#include <array>
#include <string_view>

class CommandTable {
public:
    static constexpr int kFirstServerCommand = 512;
    static constexpr int kServerCount = 146;
    static constexpr int kFirstClientCommand = 1024;
    static constexpr int kClientCount = 104;

    // The command number of a message name, or -1 when the name has none.
    static constexpr int Find(std::string_view name);
    static constexpr int Size() { return kServerCount + kClientCount; }

    // The message name of a command number, or nullptr outside both ranges.
    static constexpr const char* NameOf(int command);

private:
    static constexpr std::array<std::string_view, kServerCount> kServerNames = {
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
    static constexpr std::array<std::string_view, kClientCount> kClientNames = {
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
};

constexpr int CommandTable::Find(std::string_view name)
{
    for (int i = 0; i < kServerCount; ++i) {
        if (kServerNames[static_cast<size_t>(i)] == name)
            return kFirstServerCommand + i;
    }
    for (int i = 0; i < kClientCount; ++i) {
        if (kClientNames[static_cast<size_t>(i)] == name)
            return kFirstClientCommand + i;
    }
    return -1;
}

// The names are literals, so each view ends in the literal's terminator.
constexpr const char* CommandTable::NameOf(int command)
{
    if (command >= kFirstServerCommand && command < kFirstServerCommand + kServerCount)
        return kServerNames[static_cast<size_t>(command - kFirstServerCommand)].data();
    if (command >= kFirstClientCommand && command < kFirstClientCommand + kClientCount)
        return kClientNames[static_cast<size_t>(command - kFirstClientCommand)].data();
    return nullptr;
}

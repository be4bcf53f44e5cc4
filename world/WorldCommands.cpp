/*
 * Turns message names into numbers and back from two fixed lists, one for server messages and one
 * for client requests. A name's number is its place in its list added to that list's first number,
 * so the order of the lists is the protocol itself. Both directions are filled together into one
 * shared table on the first lookup, and the table is constant from then on. The range test for
 * client requests skips the table and works from the client list's length alone.
 */
#include "world/WorldCommands.h"

#include <array>
#include <map>

namespace world {
namespace {

// The two ranges share one number map, so the server list must stay within 512 names. A 513th
// would get 512 + 512 = 1024, the number of the first client request, and the client name filled
// in later would replace it.
constexpr int kFirstServer = 512;
constexpr int kFirstClient = 1024;

// In number order: each list starts at its first number and runs on by one.
constexpr std::array kServerNames = {
    "MseActivetyGuest", "MseAddAchievement", "MseAddEmployee", "MseAddEmployeeBlood",
    "MseAddEmployeeOnMap", "MseAddGuests", "MseAddItemOnMap", "MseAddMoney", "MseAskAchievement",
    "MseAuthState", "MseBagInfo", "MseBroadcastMessage", "MseBusChange", "MseBusFriendDeal",
    "MseBusInfo", "MseBusRemove", "MseBusReward", "MseBusTravelInfo", "MseBuyGood", "MseBuyItem",
    "MseCancelLevelUp", "MseCancelRecentlyFriendActions", "MseCancelShelfBuild", "MseChristmasInfo",
    "MseDelAchievement", "MseDeleteReward", "MseEmployeeLevelInfo", "MseEmployeeShopList",
    "MseEmployeeSkillLevelUp", "MseEndGroupBuying", "MseExpandRegion", "MseFreshShelf",
    "MseFriendBusInfo", "MseFriendList", "MseGarbageItemSet", "MseGemSyn", "MseGetAward",
    "MseGetDeleteReward", "MseGetHistoryReward", "MseGetLoginReward", "MseGiftPacketList",
    "MseGive", "MseGuestBoxHelp", "MseGusetBoxInfo", "MseGuestBoxOpen", "MseHelpFriendFake",
    "MseHireEmployee", "MseHireFriend", "MseHistoryMapGuset", "MseInitEmployeeInfo",
    "MseInitEmployeeSkillInfo", "MseInitFreshManInfo", "MseLearnEmployeeSkill", "MseLeaveMessage",
    "MseLevelInfo", "MseLimit", "MseLoginReward", "MseMapDetail", "MsePathInfo", "MseMapInfo",
    "MseMapLite", "MseModifyAchievement", "MseModifyEmployeeInfo", "MseModifyEmployeeOnMap",
    "MseOpenAccList", "MseOption", "MsePathFind", "MsePickGuest", "MsePlayerInfo", "MsePopUp",
    "MsePriceList", "MsePublicPraiseInfo", "MseQPointRecord", "MseRandomEvent", "MseReadADMax",
    "MseReadMax", "MseRecentlyConsumeActions", "MseRecentlyFriendActions", "MseRecentlyMessageList",
    "MseRemoveEmployee", "MseRemoveEmployeeOnMap", "MseRemoveGarbage", "MseRemoveItemsOnMap",
    "MseSelectMap", "MseSell", "MseSetFriendAction", "MseSetGood", "MseSetItem",
    "MseShelfAccelerate", "MseShelfLevelUp", "MseShelfLevelUpList", "MseShelfPowerUp",
    "MseSignleDetail", "MseSpecialGuest", "MseStartGroupBuying", "MseTakeAwayBlock",
    "MseTakeGuestAway", "MseThirstItemSet", "MseTodayPickCount", "MseTreasureBoxHelp",
    "MseTreasureBoxInfo", "MseTreasureBoxOpen", "MseUnlockEmployeePos", "MseUnLockGoods",
    "MseUnLockInfo", "MseUpdateFreshManInfo", "MseUse", "MseVisit", "MseWater", "MseWheel",
    "MseWheelInfo", "MseWeiboGetReward", "MseInfoLite", "MseDallyActionList",
    "MseDallyActionReward", "MseWheelReward", "MseCDKey", "MseRecall", "MseRecallChangeRate",
    "MseRecallInfo", "MseWeiBoInfo", "MseWeiBoReward", "MseBoxLotteryChange", "MseBoxLotterySelect",
    "MseCupExchange", "MseCupInfo", "MseItemExchange", "MseWheelInfoLogin", "MseWheelLogin",
    "MseCupOnMapInfo", "MseCupReward", "MseTree", "MseSpecialGuestSelect", "MseQQUnionBuyPacket",
    "MseFuncSwich", "MseMultiLevelFriendBuy", "MseMultiLevelFriendGet", "MseMultiLevelFriendInfo",
    "MseMultiLevelFriendItem", "MseFriendPointInfo", "MseIdleBossOnMapInfo", "MseIdleBossReward",
    "MseChallengeGetReward", "MseChallengeHelp", "MseChallengeInfo", "MseChallengeRecordAction",
};

// A new name belongs at the end: one put in the middle moves every later name up by one.
// MceActivetyGuest at place 0 is 1024 and MceBuyGood at place 9 is 1033. The spelling counts too,
// because callers look requests up by exactly these texts.
constexpr std::array kClientNames = {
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

// Holds the same pairs twice, keyed each way, so that neither direction has to search the lists.
struct Table {
    std::map<std::string, int> byName;
    std::map<int, std::string> byNumber;

    // The server names go in first. The order has no effect while the two number ranges stay
    // apart.
    Table()
    {
        Fill(kServerNames.data(), kServerNames.size(), kFirstServer);
        Fill(kClientNames.data(), kClientNames.size(), kFirstClient);
    }

    // Adds one list, numbering from first: with first = 512, place 1 becomes 513. An entry that is
    // already there is overwritten, so a name listed twice would keep its later number in byName
    // while both numbers led to it in byNumber.
    void Fill(const char* const* names, size_t count, int first)
    {
        for (size_t i = 0; i < count; ++i) {
            byName[names[i]] = first + static_cast<int>(i);
            byNumber[first + static_cast<int>(i)] = names[i];
        }
    }
};

const Table& TheTable()
{
    // A local static is built once, even when several threads ask first at the same moment. It
    // also exists in time for callers that run during the start-up of other static objects.
    static const Table table;
    return table;
}

} // namespace

// The match is exact and case-sensitive. The result -1 lies outside both ranges, so it can't be
// confused with a listed command.
int CommandOf(const std::string& name)
{
    const auto& t = TheTable().byName;
    const auto it = t.find(name);
    return it == t.end() ? -1 : it->second;
}

const std::string& NameOf(int command)
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call. A temporary string here would leave the caller with a dangling reference.
    static const std::string none;
    const auto& t = TheTable().byNumber;
    const auto it = t.find(command);
    return it == t.end() ? none : it->second;
}

bool IsClientCommand(int command)
{
    // The upper bound is exclusive and follows the list's length, so a name added at the end is
    // accepted without a change here. The last valid number is 1024 + size - 1.
    return command >= kFirstClient && command < kFirstClient + static_cast<int>(kClientNames.size());
}

} // namespace world

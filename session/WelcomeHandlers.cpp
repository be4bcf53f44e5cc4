// Handlers of customers, tycoons and the results of welcoming them.

#include "session/AccountPanel.h"
#include "base/LeadingNumber.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "model/DisplayNames.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"
#include "session/HandlerSupport.h"

#include <MsePacket.pb.h>

namespace {

// Null means the code has no text; OnMseStartGroupBuying then logs nothing.
const char* StartGroupBuyingFailure(int32_t err)
{
    switch (err) {
    case 2: return "【迎宾】失败！时间错误。";
    case 3: return "【迎宾】失败！团购ID错误，请向tx客服人员反映。";
    case 4: return "【迎宾】失败！没有路径，无法开门迎接客人。";
    case 5: return "【迎宾】失败！已经在迎接客人了";
    case 6: return "【迎宾】失败！其他错误。";
    case 7: return "【迎宾】失败！超市里垃圾太多，需要清理才能迎接客人。";
    default: return nullptr;
    }
}

} // namespace

int GameSession::OnMseAddGuests(MseAddGuests& customers)
{
    // Swap hands the old data to the parameter, so everything below must read state_.customers,
    // not customers.
    state_.customers.Swap(&customers);
    // Keyed by store, so a new arrival time replaces the pending one of this store and leaves the
    // others' alone.
    if (state_.customers.nexttime() > 0)
        timed_.Add(TimedEvent::kCustomersArrive, "", state_.customers.nexttime(), state_.scene_index);
    Pages().ShowCustomers(state_.customers, state_.scene_index);
    Log().Write(Format("更新 %s 的顾客信息", DisplayNames::StoreName(state_.scene_index).c_str()));
    // A new group after the round ended is worth an early next round.
    if (round_.Current() == kStepRoundEnd && state_.customers.groupid() > 0)
        rescan_requested_ = true;
    return 0;
}

int GameSession::OnMseActivetyGuest(MseActivetyGuest& tycoons)
{
    state_.tycoons.Swap(&tycoons);
    state_.have_tycoons = true;
    // freshtime is text; only a positive leading number sets a timer. Otherwise a refresh already
    // pending stays queued.
    const int32_t refresh = LeadingInt32(state_.tycoons.freshtime());
    if (refresh > 0)
        timed_.Add(TimedEvent::kTycoonRefresh, "", refresh, 0);
    Pages().ShowTycoons(state_.tycoons);
    return 0;
}

int GameSession::OnMseStartGroupBuying(const MseStartGroupBuying& result)
{
    // A present err means failure, whatever its value; a code without text passes silently.
    if (!result.has_err())
        Log().Write("开始迎客！");
    else if (const char* failure = StartGroupBuyingFailure(result.err()))
        Log().Write(failure);
    // Told on failure as well, so the round does not go on waiting for an answer that has come.
    round_.Hear(RoundNews::kGroupBuyingStarted);
    return 0;
}

// Routed only while the round waits for it: a late or stray one is
// dropped unread.
int GameSession::OnMseEndGroupBuying(const MseEndGroupBuying& result)
{
    round_.Hear(RoundNews::kWelcomeEnded);
    // Tally must come first: it updates both the totals shown next and the bad-welcome count
    // tested below.
    Report(welcoming_.Tally(result, state_.scene_index));
    context_.panel.ShowStats(welcoming_.Stats());

    // Totals that are zero or absent leave the player's known values in place.
    if (result.totalgold() > 0)
        state_.player.set_totalmoney(result.totalgold());
    if (result.exp() > 0)
        state_.player.set_exp(result.exp());
    if (result.publicpraise() > 0)
        state_.player.set_publicpraise(result.publicpraise());

    // With a limit of 3 the third imperfect welcome toggles the scan; the count then restarts, so
    // the next one does not toggle it again at once.
    if (welcoming_.BadWelcomes() >= Settings().bad_group_buy_pause) {
        context_.panel.ToggleScan();
        welcoming_.ForgetBadWelcomes();
    }
    return 0;
}

int GameSession::OnMsePopUp(const MsePopUp& popUp)
{
    constexpr int32_t kDailyGift = 4;
    // Other kinds of pop-up are ignored with a 0.
    if (popUp.poptpye() != kDailyGift)
        return 0;
    std::string line = Format("【领取礼包】成功！【金币 +%d】", popUp.gold());
    GiftTaken gift{popUp.gold(), {}};
    for (int i = 0; i < popUp.itemid_size(); ++i) {
        // A count list shorter than the id list reads as 0 for the rest.
        const int32_t num = i < popUp.itemnum_size() ? popUp.itemnum(i) : 0;
        line += ItemText(GameData().Goods(popUp.itemid(i)).name, num);
        gift.items.push_back({popUp.itemid(i), num});
    }
    Log().Write(line);
    Report(std::move(gift));
    return 0;
}

int GameSession::OnMseIdleBossOnMapInfo(const MseIdleBossOnMapInfo& info)
{
    for (const IdleBossOnMap& boss : info.boss()) {
        if (Settings().auto_boss_ext_award == 0)
            break;
        // A boss qualifies with a positive cnt and no time left in nexttime; each one gets its own
        // request.
        if (boss.cnt() > 0 && boss.nexttime() <= 0) {
            MceIdleBossReward request;
            request.set_id(boss.id());
            SendRequest(request);
        }
    }
    return 0;
}

int GameSession::OnMseIdleBossReward(const MseIdleBossReward& reward)
{
    // Written whatever succ says: the server lists what it paid.
    Log().Write("获取大亨【额外收益】成功！" + AwardsText(GameData(), reward.award()));
    Report(RewardTaken{AwardCounts(reward.award())});
    return 0;
}

int GameSession::OnMseFriendPointInfo(const MseFriendPointInfo& info)
{
    Pages().ShowFriendPoints(info);
    return 0;
}

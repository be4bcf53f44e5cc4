// The scan round: one step of the round's state machine per engine tick,
// the wait time-out and the timed events.

#include "config/AccountSettings.h"
#include "session/GameClock.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"

#include <MsePacket.pb.h>

namespace {

constexpr int64_t kStoreSwitchSpacingMs = 12'000;
constexpr int32_t kDailyGiftPopUp = 4;

} // namespace

void GameSession::WaitForPlayer()
{
    round_.GoTo(kStepAwaitPlayer);
}

bool GameSession::TakeReloadRequest()
{
    const bool requested = reload_requested != 0;
    reload_requested = 0;
    return requested;
}

void GameSession::Step()
{
    switch (round_.Current()) {
    case kStepStart: round_.GoTo(kStepAwaitPlayer); break;
    case kStepInitialInfo: StepInitialInfo(); break;
    case kStepBeforeMapDetail: round_.GoTo(kStepAwaitMapDetail); break;
    case kStepAfterMapDetail: round_.GoTo(kStepBuyGoods); break;
    case kStepBuyGoods: round_.GoTo(Settings().check_auto_buy_goods != 0 && BuyGoods() == 0 ? kStepAwaitGoodsBought : kStepRestock); break;
    case kStepAfterGoodsBought: round_.GoTo(kStepRestock); break;
    case kStepRestock: round_.GoTo(Settings().check_auto_add_goods != 0 && RestockShelves() == 0 ? kStepAwaitRestocked : kStepStoreStocked); break;
    case kStepStoreStocked:
        round_.GoTo(kStepTycoon);
        RedrawStorePage();
        break;
    case kStepTycoon: StepTycoon(); break;
    case kStepTycoonGroupStarted:
        round_.GoTo(kStepWelcome);
        tycoon_mode = 1;
        state.have_tycoons = false;
        break;
    case kStepGroupBuying: StepGroupBuying(); break;
    case kStepGroupBuyingStarted:
        round_.GoTo(kStepWelcome);
        tycoon_mode = 0;
        break;
    case kStepWelcome:
        group_guest_count = state.customers.guest_size();
        round_.GoTo(WelcomeGuests(welcome_start_time, tycoon_mode) == 0 ? kStepAwaitWelcomeEnd : kStepAfterWelcome);
        break;
    case kStepAfterWelcome: StepAfterWelcome(); break;
    case kStepSwitchStore: StepSwitchStore(); break;
    case kStepBuildVisitList: StepBuildVisitList(); break;
    case kStepVisitFriend: StepVisitFriend(); break;
    case kStepVisitsDone: round_.GoTo(VisitsDone() ? kStepRoundEnd : kStepVisitFriend); break;
    case kStepRoundEnd: StepRoundEnd(); break;
    default: break; // the waiting steps: handlers move them on
    }
    CheckWaitTimeout();
    RunDueEvent();
}

void GameSession::StepInitialInfo()
{
    if (ReceivedInitialInfo())
        round_.GoTo(kStepBuyGoods);
    if (gift_popup_pending && state.player.firstlogintoday()) {
        gift_popup_pending = 0;
        McePopUp request;
        request.set_poptpye(kDailyGiftPopUp);
        SendRequest(request);
    }
}

void GameSession::StepTycoon()
{
    welcome_start_time = GameNow();
    const bool welcomed = Settings().check_auto_boss != 0 && TycoonStoreSelected() && HasUnwelcomedTycoon() &&
                          WelcomeTycoon() == 0;
    round_.GoTo(welcomed ? kStepAwaitTycoonGroup : kStepGroupBuying);
}

void GameSession::StepGroupBuying()
{
    welcome_start_time = GameNow();
    round_.GoTo(Settings().check_auto_group_buy != 0 && StartGroupBuying() == 0 ? kStepAwaitGroupBuying : kStepSwitchStore);
}

void GameSession::StepAfterWelcome()
{
    if (tycoon_mode) {
        // A tycoon's welcome goes on in this store only once the server has
        // told which tycoons are left.
        if (!state.have_tycoons)
            return;
        if (HasUnwelcomedTycoon())
            round_.GoTo(kStepBuyGoods);
        tycoon_mode = 0;
    } else {
        const int waiting = state.customers.guest_size();
        const int total = state.customers.totalguestcnt();
        round_.GoTo(total >= waiting && total > 0 && waiting > 0 ? kStepBuyGoods : kStepSwitchStore);
    }
    RedrawStorePage();
}

void GameSession::StepSwitchStore()
{
    if (scene_index <= 0) {
        round_.GoTo(kStepBuildVisitList);
        return;
    }
    // Counted in milliseconds: whole seconds would let two switches come
    // as little as 11 s apart.
    const int64_t now = SteadyMs();
    if (now - last_switch_ms < kStoreSwitchSpacingMs)
        return;
    last_switch_ms = now;
    StoreCurrentScene();
    --scene_index;
    round_.GoTo(SwitchStore(scene_index) == 0 ? kStepAwaitSelectMap : kStepBuildVisitList);
}

// Friends are visited highest level first.
void GameSession::StepBuildVisitList()
{
    if (rebuild_visit_list) {
        visit_list.clear();
        for (const FriendEntry& friendInfo : state.friends.ByLevel())
            visit_list.push_back(friendInfo.uid);
        visit_cursor = 0;
        rebuild_visit_list = 0;
    }
    round_.GoTo(kStepVisitFriend);
}

bool GameSession::VisitsDone() const
{
    return visit_cursor >= visit_list.size();
}

void GameSession::StepVisitFriend()
{
    if (Settings().check_auto_help == 0) {
        round_.GoTo(kStepRoundEnd);
        return;
    }
    if (VisitsDone()) {
        round_.GoTo(kStepVisitsDone);
        return;
    }
    MceVist request;
    request.set_uid(visit_list[visit_cursor]);
    ++visit_cursor;
    round_.GoTo(SendRequest(request) == 0 ? kStepAwaitSelectMap : kStepVisitsDone);
}

void GameSession::StepRoundEnd()
{
    const int64_t now = SteadySeconds();
    if (!round_finished) {
        Log().Writef("一轮扫描结束。 %d 分钟后重新扫描！", Settings().rescan_interval);
        Report(RoundEnded{Settings().rescan_interval});
        round_finished = 1;
        round_end_time = now;
    } else if (now - round_end_time > static_cast<int64_t>(Settings().rescan_interval) * 60) {
        RequestReload();
        Log().Write("开始扫描…");
    }
    if (rescan_requested) {
        rescan_requested = 0;
        RequestReload();
    }
}

void GameSession::RequestReload()
{
    reload_requested = 1;
}

void GameSession::CheckWaitTimeout()
{
    // Steps 3 and 21 wait for the server as well: for the rest of the initial
    // information, and for the tycoons left after a tycoon's welcome. After a
    // connection lost without reconnecting they would otherwise wait for ever.
    const bool waiting = IsWaitingStep(round_.Current()) || round_.Current() == kStepInitialInfo ||
                         (round_.Current() == kStepAfterWelcome && tycoon_mode && !state.have_tycoons);
    if (round_.TimedOut(waiting, SteadySeconds())) {
        Log().Write("等待超时，正在重新加载...");
        Report(WaitTimedOut{});
        RequestReload();
    }
}

void GameSession::RunDueEvent()
{
    if (events.empty() || events.front().due_steady_ms > SteadyMs())
        return;
    const TimedEvent event = events.front();
    events.erase(events.begin());
    switch (event.type) {
    case TimedEvent::kEndGroupBuying:
        SendCommand(kRequestCommand<MceEndGroupBuyingEx>, reinterpret_cast<const uint8_t*>(event.text.data()),
                    static_cast<int>(event.text.size()));
        break;
    case TimedEvent::kWorkerRested:
        Log().Write("工人休息时间结束,检查是否有货架可升级");
        if (UpgradeShelves(state.scene, state.player, 1) > 0)
            rescan_requested = 1;
        break;
    case TimedEvent::kCustomersArrive:
        Log().Write("一批顾客到了,检查是否可迎接");
        rescan_requested = 1;
        break;
    case TimedEvent::kTycoonRefresh:
        Log().Write("大亨刷新了,检查是否有满足迎接条件的大亨");
        rescan_requested = 1;
        break;
    default: break;
    }
    RedrawEventPage();
}

int32_t GameSession::GameNow() const
{
    return context_.game_clock.Now();
}

// The scan round: one step of the round's state machine per engine tick,
// the wait time-out and the timed events.

#include "config/AccountSettings.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"

#include <MsePacket.pb.h>

#include <algorithm>

namespace {

constexpr int32_t kDailyGiftPopUp = 4;

} // namespace

void GameSession::WaitForPlayer()
{
    round_.GoTo(kStepAwaitPlayer);
}

// Clears the flag while reading it, so several requests made before this call lead to one reload.
bool GameSession::TakeReloadRequest()
{
    const bool requested = reload_requested_;
    reload_requested_ = false;
    return requested;
}

// Runs one step per call. Where a step sends a request, a result of 0 leads to the matching
// waiting step and anything else goes past it, since no answer would come. A switched-off setting
// short-circuits the call, so nothing is sent.
void GameSession::Step()
{
    switch (round_.Current()) {
    case kStepStart: round_.GoTo(kStepAwaitPlayer); break;
    case kStepInitialInfo: StepInitialInfo(); break;
    case kStepBeforeMapDetail: round_.GoTo(kStepAwaitMapDetail); break;
    case kStepAfterMapDetail: round_.GoTo(kStepBuyGoods); break;
    case kStepBuyGoods:
        round_.GoTo(Settings().check_auto_buy_goods != 0 && restocking_.BuyGoods() == 0 ? kStepAwaitGoodsBought
                                                                                        : kStepRestock);
        break;
    case kStepAfterGoodsBought: round_.GoTo(kStepRestock); break;
    case kStepRestock:
        round_.GoTo(Settings().check_auto_add_goods != 0 && restocking_.RestockShelves() == 0 ? kStepAwaitRestocked
                                                                                              : kStepStoreStocked);
        break;
    case kStepStoreStocked:
        round_.GoTo(kStepTycoon);
        RedrawStorePage();
        break;
    case kStepTycoon: StepTycoon(); break;
    case kStepTycoonGroupStarted:
        round_.GoTo(kStepWelcome);
        welcoming_.SetTycoonMode(true);
        // Forgets the old tycoon news, so that StepAfterWelcome holds until the server has told it
        // afresh.
        state_.have_tycoons = false;
        break;
    case kStepGroupBuying: StepGroupBuying(); break;
    case kStepGroupBuyingStarted:
        round_.GoTo(kStepWelcome);
        welcoming_.SetTycoonMode(false);
        break;
    case kStepWelcome: round_.GoTo(welcoming_.Welcome() == 0 ? kStepAwaitWelcomeEnd : kStepAfterWelcome); break;
    case kStepAfterWelcome: StepAfterWelcome(); break;
    case kStepSwitchStore: StepSwitchStore(); break;
    case kStepBuildVisitList:
        friends_.BuildVisitList();
        round_.GoTo(kStepVisitFriend);
        break;
    case kStepVisitFriend: StepVisitFriend(); break;
    case kStepVisitsDone: round_.GoTo(friends_.VisitsDone() ? kStepRoundEnd : kStepVisitFriend); break;
    case kStepRoundEnd: StepRoundEnd(); break;
    default: break; // the waiting steps: handlers move them on
    }
    // Checked after the switch, so a waiting step entered in this tick starts its watch at once.
    CheckWaitTimeout();
    RunDueEvent();
}

// Gives the steady-clock time in milliseconds until which ticks have nothing to do, or 0 when the
// caller should not sleep. A pending reload or rescan rules sleep out.
int64_t GameSession::IdleUntilMs() const
{
    if (reload_requested_ || rescan_requested_)
        return 0;
    const std::vector<TimedEvent>& events = timed_.Pending();
    const int step = round_.Current();
    int64_t untilSeconds = -1;
    // Only where nothing is asked of the server: the pause before the next
    // round, and a welcome before its end's requests go out. An answer on
    // its way is not worth a sleep.
    if (step == kStepRoundEnd && round_finished_) {
        untilSeconds = NextRoundSecond();
    } else if (step == kStepAwaitWelcomeEnd &&
               std::any_of(events.begin(), events.end(),
                           [](const TimedEvent& e) { return e.type == TimedEvent::kEndGroupBuying; })) {
        // This is -1 until the watch has seen the step, which ends in 0 below: the next tick must
        // run to start the watch.
        untilSeconds = round_.TimeOutDue();
    }
    if (untilSeconds < 0)
        return 0;
    const int64_t untilMs = untilSeconds * 1000;
    // Taking front() as the earliest event relies on Pending() being ordered by due time.
    return events.empty() ? untilMs : std::min(untilMs, events.front().due_steady_ms);
}

// Runs again each tick until the initial information is complete. The gift request does not depend
// on that, and clearing its flag first keeps it from being sent twice.
void GameSession::StepInitialInfo()
{
    if (state_.ReceivedInitialInfo())
        round_.GoTo(kStepBuyGoods);
    if (gift_popup_pending_ && state_.player.firstlogintoday()) {
        gift_popup_pending_ = false;
        McePopUp request;
        request.set_poptpye(kDailyGiftPopUp);
        SendRequest(request);
    }
}

void GameSession::StepTycoon()
{
    welcoming_.MarkStart();
    // WelcomeTycoon stands last because it acts; the conditions before it must all hold first.
    const bool welcomed = Settings().check_auto_boss != 0 && tycoons_.TycoonStoreSelected() &&
                          tycoons_.HasUnwelcomedTycoon() && tycoons_.WelcomeTycoon() == 0;
    round_.GoTo(welcomed ? kStepAwaitTycoonGroup : kStepGroupBuying);
}

void GameSession::StepGroupBuying()
{
    welcoming_.MarkStart();
    round_.GoTo(Settings().check_auto_group_buy != 0 && welcoming_.StartGroupBuying() == 0 ? kStepAwaitGroupBuying
                                                                                          : kStepSwitchStore);
}

// Decides whether this store gets another pass from buying goods onward or the round leaves it.
void GameSession::StepAfterWelcome()
{
    if (welcoming_.TycoonMode()) {
        // A tycoon's welcome goes on in this store only once the server has
        // told which tycoons are left.
        if (!state_.have_tycoons)
            return;
        // With no tycoon left the step stays as it is. Tycoon mode goes off below, so the next
        // tick decides by the ordinary customers instead.
        if (tycoons_.HasUnwelcomedTycoon())
            round_.GoTo(kStepBuyGoods);
        welcoming_.SetTycoonMode(false);
    } else {
        const int waiting = state_.customers.guest_size();
        const int total = state_.customers.totalguestcnt();
        // 5 guests waiting of 20 in total start another pass; none waiting, or more waiting than
        // the total, moves on to the next store.
        round_.GoTo(total >= waiting && total > 0 && waiting > 0 ? kStepBuyGoods : kStepSwitchStore);
    }
    RedrawStorePage();
}

// Walks the stores downwards: from scene_index 2 it switches to 1, then 0, and then builds the
// visit list. While a switch is not yet due the step repeats.
void GameSession::StepSwitchStore()
{
    if (state_.scene_index <= 0) {
        round_.GoTo(kStepBuildVisitList);
        return;
    }
    if (!friends_.SwitchDue(SteadyMs()))
        return;
    // Stored before the decrement, while scene_index still stands for the store being left.
    StoreCurrentScene();
    --state_.scene_index;
    round_.GoTo(friends_.SwitchStore(state_.scene_index) == 0 ? kStepAwaitSelectMap : kStepBuildVisitList);
}

void GameSession::StepVisitFriend()
{
    if (Settings().check_auto_help == 0) {
        round_.GoTo(kStepRoundEnd);
        return;
    }
    if (friends_.VisitsDone()) {
        round_.GoTo(kStepVisitsDone);
        return;
    }
    // Visits share their waiting step with store switches; the kind of news that arrives tells
    // them apart. A visit that sent nothing goes to kStepVisitsDone, which comes back here while
    // friends remain.
    round_.GoTo(friends_.VisitNext() == 0 ? kStepAwaitSelectMap : kStepVisitsDone);
}

// The first tick reports the end and stamps the time; later ticks wait for the pause to run out.
void GameSession::StepRoundEnd()
{
    const int64_t now = SteadySeconds();
    if (!round_finished_) {
        Log().Writef("一轮扫描结束。 %d 分钟后重新扫描！", Settings().rescan_interval);
        Report(RoundEnded{Settings().rescan_interval});
        round_finished_ = true;
        round_end_time_ = now;
    } else if (now >= NextRoundSecond()) {
        RequestReload();
        Log().Write("开始扫描…");
    }
    // A rescan asked for by a timed event in mid-round waits until this step, where it cuts the
    // pause short.
    if (rescan_requested_) {
        rescan_requested_ = false;
        RequestReload();
    }
}

int64_t GameSession::NextRoundSecond() const
{
    // A round ended at second 1000 with an interval of 5 minutes starts again at 1301.
    return round_end_time_ + static_cast<int64_t>(Settings().rescan_interval) * 60 + 1;
}

void GameSession::CheckWaitTimeout()
{
    // Steps 3 and 21 wait for the server as well: for the rest of the initial
    // information, and for the tycoons left after a tycoon's welcome. After a
    // connection lost without reconnecting they would otherwise wait for ever.
    const int step = round_.Current();
    const bool waiting = IsWaitingStep(step) || step == kStepInitialInfo ||
                         (step == kStepAfterWelcome && welcoming_.TycoonMode() && !state_.have_tycoons);
    // A time-out restarts the watch, so the message is not repeated on every tick that follows.
    if (round_.TimedOut(waiting, SteadySeconds())) {
        Log().Write("等待超时，正在重新加载...");
        Report(WaitTimedOut{});
        RequestReload();
    }
}

// Handles at most one due event per tick; others that are due wait for later ticks.
void GameSession::RunDueEvent()
{
    const std::optional<TimedEvent> event = timed_.TakeDue();
    if (!event)
        return;
    switch (event->type) {
    case TimedEvent::kEndGroupBuying:
        // The event's text already holds the body's bytes, so it bypasses SendRequest, which would
        // serialise a message. The explicit size keeps zero bytes in it.
        SendCommand(kRequestCommand<MceEndGroupBuyingEx>, reinterpret_cast<const uint8_t*>(event->text.data()),
                    static_cast<int>(event->text.size()));
        break;
    case TimedEvent::kWorkerRested:
        Log().Write("工人休息时间结束,检查是否有货架可升级");
        // One worker has become free, hence the 1. A rescan is asked for only when an upgrade was
        // started.
        if (upgrading_.UpgradeShelves(state_.scene, state_.player, 1) > 0)
            rescan_requested_ = true;
        break;
    case TimedEvent::kCustomersArrive:
        Log().Write("一批顾客到了,检查是否可迎接");
        rescan_requested_ = true;
        break;
    case TimedEvent::kTycoonRefresh:
        Log().Write("大亨刷新了,检查是否有满足迎接条件的大亨");
        rescan_requested_ = true;
        break;
    default: break;
    }
    timed_.Redraw();
}

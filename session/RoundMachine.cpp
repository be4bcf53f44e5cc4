/*
 * Holds the round's current step and judges when a wait has lasted too long. Server news moves the
 * round on only from the step awaiting it, except a friend's visit, which sets the step from
 * anywhere. TimedOut compares the step with the one it saw last and restarts its watch on a change
 * or noted progress; TimeOutDue reads the same watch without altering it.
 */
#include "session/RoundMachine.h"

#include "session/RoundStep.h"

namespace {

constexpr int64_t kWaitTimeoutSeconds = 120;

} // namespace

bool RoundMachine::MoveOn(int awaited, int next)
{
    if (step_ != awaited)
        return false;
    step_ = next;
    return true;
}

void RoundMachine::GoTo(int step)
{
    step_ = step;
}

void RoundMachine::Hear(RoundNews news)
{
    switch (news) {
    case RoundNews::kPlayer: MoveOn(kStepAwaitPlayer, kStepInitialInfo); break;
    case RoundNews::kMapDetail: MoveOn(kStepAwaitMapDetail, kStepAfterMapDetail); break;
    // The new store's details are asked for at once.
    case RoundNews::kStoreSelected: MoveOn(kStepAwaitSelectMap, kStepAwaitMapDetail); break;
    case RoundNews::kGoodsBought: MoveOn(kStepAwaitGoodsBought, kStepAfterGoodsBought); break;
    case RoundNews::kShelvesRestocked: MoveOn(kStepAwaitRestocked, kStepStoreStocked); break;
    case RoundNews::kGroupBuyingStarted:
        if (!MoveOn(kStepAwaitGroupBuying, kStepGroupBuyingStarted))
            MoveOn(kStepAwaitTycoonGroup, kStepTycoonGroupStarted);
        break;
    case RoundNews::kWelcomeEnded: MoveOn(kStepAwaitWelcomeEnd, kStepAfterWelcome); break;
    // A visit's answer, awaited or late, sends the round to the next visit.
    case RoundNews::kFriendVisited: GoTo(kStepVisitFriend); break;
    }
}

int64_t RoundMachine::TimeOutDue() const
{
    if (step_ != watch_.step || watch_.progressed)
        return -1;
    // TimedOut needs more than 120 seconds to pass: a watch started at 1000 is due at 1121.
    return watch_.time + kWaitTimeoutSeconds + 1;
}

bool RoundMachine::TimedOut(bool waiting, int64_t nowSeconds)
{
    // The watch stays untouched here, so noted progress is kept for the next waiting step.
    if (!waiting)
        return false;
    if (step_ != watch_.step || watch_.progressed) {
        watch_.step = step_;
        watch_.time = nowSeconds;
        watch_.progressed = false;
        return false;
    }
    if (nowSeconds - watch_.time <= kWaitTimeoutSeconds)
        return false;
    watch_.time = nowSeconds;
    return true;
}

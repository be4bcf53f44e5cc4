#pragma once
// The steps of the scan round, one name per number. The numbers are the
// round's own: a step s is a waiting step, which only a server answer moves
// on, when (s - 2) is divisible by 3.

enum RoundStep : int {
    kStepStart = 1,
    kStepAwaitPlayer = 2,
    kStepInitialInfo = 3,
    kStepBeforeMapDetail = 4,
    kStepAwaitMapDetail = 5,
    kStepAfterMapDetail = 6,
    kStepBuyGoods = 7,
    kStepAwaitGoodsBought = 8,
    kStepAfterGoodsBought = 9,
    kStepRestock = 10,
    kStepAwaitRestocked = 11,
    kStepStoreStocked = 12,
    kStepTycoon = 13,
    kStepAwaitTycoonGroup = 14,
    kStepTycoonGroupStarted = 15,
    kStepGroupBuying = 16,
    kStepAwaitGroupBuying = 17,
    kStepGroupBuyingStarted = 18,
    kStepWelcome = 19,
    kStepAwaitWelcomeEnd = 20,
    kStepAfterWelcome = 21,
    kStepSwitchStore = 22,
    // A store switched or a friend visited.
    kStepAwaitSelectMap = 23,
    kStepBuildVisitList = 24,
    kStepVisitFriend = 25,
    kStepVisitsDone = 27,
    kStepRoundEnd = 28,
};

constexpr bool IsWaitingStep(int step)
{
    return step >= kStepAwaitPlayer && (step - kStepAwaitPlayer) % 3 == 0;
}

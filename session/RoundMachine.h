#pragma once
// The scan round's step and its wait time-out. The step changes here
// alone: the round's steps go on to the next, the handlers' news moves the
// waiting steps on, and the watch beside the step tells how long the round
// has gone without progress.

#include <cstdint>

// What a handled server answer tells the round. The handlers say what
// came; which step that ends is the machine's to know.
enum class RoundNews {
    kPlayer,
    kMapDetail,
    kStoreSelected,
    kGoodsBought,
    // The last restock request sent has its answer.
    kShelvesRestocked,
    kGroupBuyingStarted,
    kWelcomeEnded,
    kFriendVisited,
};

class RoundMachine {
public:
    int Current() const { return step_; }
    // Moves the round on when it waited for this news; else leaves it.
    void Hear(RoundNews news);
    // The round's own steps, and a round picked up midway.
    void GoTo(int step);

    // A request went out: the round is not stuck, whatever its step.
    void NoteProgress() { watch_.progressed = true; }
    // The heartbeat keeps the line alive without being progress: it puts
    // back what it found.
    bool Progressed() const { return watch_.progressed; }
    void RestoreProgress(bool progressed) { watch_.progressed = progressed; }

    // Whether the round, waiting for the server at its step, has gone
    // longer than the time-out without progress. Measured from the round's
    // last progress, so that a long run of visits or store switches, each
    // waiting for its answer, is never cut off. A time-out restarts the watch.
    bool TimedOut(bool waiting, int64_t nowSeconds);
    // The second from which TimedOut says so, for a round that still waits
    // at the step its last look saw, without progress since; -1 when the
    // next look starts the watch anew.
    int64_t TimeOutDue() const;

private:
    // Moves the round from the awaited step to next; false when it waits
    // for something else.
    bool MoveOn(int awaited, int next);

    int step_ = 0;
    // The step seen at the last tick's end, and when the round last made
    // progress (a step that moved, a request that went out).
    struct StepWatch {
        int step = 0;
        int64_t time = 0;
        bool progressed = false;
    } watch_;
};

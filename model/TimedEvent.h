#pragma once
// One entry of a GameSession's queue of timed events, served by the round
// when its time has come.

#include <cstdint>
#include <string>

struct TimedEvent {
    enum Type : int {
        kEndGroupBuying = 1, // text: the serialised MceEndGroupBuyingEx to send
        kWorkerRested = 2,   // text: the id of the shelf whose upgrade held the worker
        kCustomersArrive = 3, // key: the store index the customers come to
        kTycoonRefresh = 4,
    };

    int type = 0;
    // Seconds since 1970, truncated to 32 bits like every protocol time:
    // the time of day the event page shows.
    int32_t due_time = 0;
    std::string text;
    int key = 0;
    // When it is served, in milliseconds of the clock's monotonic reading:
    // a wall step must neither hold the queue back nor serve it all at once,
    // and whole seconds would serve it up to a second early.
    int64_t due_steady_ms = 0;
};

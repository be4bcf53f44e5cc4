#pragma once
// Where the start of a session spends its time, stage by stage, for whoever
// measures it (the benchmarks); the program itself watches nothing.

#include <cstdint>

// Milliseconds of the scheduler's clock.
struct SessionStartTimes {
    // Waiting for the key fetch's turn at the governor.
    int64_t key_turn = 0;
    // From the turn until a blocking thread took the fetch, and the fetch.
    int64_t key_queue = 0;
    int64_t keys = 0;
    int64_t connect_turn = 0;
    // The connect and the handshake sent.
    int64_t connect = 0;
    // From then until the round's first step past the player's information.
    int64_t first_step = 0;
};

class ISessionStartWatch {
public:
    virtual ~ISessionStartWatch() = default;
    // Any thread, once per session that reached its first round step.
    virtual void OnSessionStarted(const SessionStartTimes& times) = 0;
};

#pragma once
// The engine thread's check of a popped packet before it is dispatched.

#include <cstdint>

class GameSession;

class PacketCheck {
public:
    // Logs and drops a packet whose header is out of bounds; otherwise
    // dispatches its body to the session. Returns the dispatch result, or -1
    // for a dropped packet.
    static int CheckAndDispatch(const uint8_t* packet, int size, GameSession& session);
};

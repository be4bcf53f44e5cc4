#pragma once
// Misbehaviour that a test switches on for one account's connection, to see
// how the client copes with a server that fails.

#include <cstdint>
#include <map>
#include <mutex>

namespace world {

struct Faults {
    // Close the connection once this many packets were sent (0: never).
    int dropAfterPackets = 0;
    // Answer nothing to this request command (0: none).
    int silentOn = 0;
    // Once this many packets were sent, send nothing more, and keep the
    // connection open and reading, as a peer that hangs (0: never).
    int silentAfterPackets = 0;
    // Write every packet one byte at a time.
    bool bytewise = false;
    // Replace the body of this server message with bytes that do not decode (0: none).
    int malformedBodyOf = 0;
    // Put a header with a command no client knows before the next packet.
    bool badCommandHeader = false;
    // Send one packet with a body of this many bytes before the next packet (0: none).
    int oversizedBody = 0;
    // Hold for the first connection of the account that meets them and for
    // no later one, so that the client's next session finds a sound server.
    bool oneConnection = false;
};

class FaultSwitches {
public:
    void Set(uint32_t uin, const Faults& faults);
    // The faults that hold for one connection of the account, each
    // connection with a number of its own.
    Faults Of(uint32_t uin, uint64_t connection);
    // The one-shot faults (bad header, oversized packet) are used up once sent.
    void UseOneShots(uint32_t uin);

private:
    struct Switched {
        Faults faults;
        // The connection that met faults of one connection first (0: none yet).
        uint64_t owner = 0;
    };

    std::mutex mutex_;
    std::map<uint32_t, Switched> faults_;
};

} // namespace world

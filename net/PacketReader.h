#pragma once
// Cuts a byte stream into game packets. Kept apart from the socket so that
// the same loop runs over a connection, over memory in the fuzzer and in
// the benchmark.

#include <cstdint>
#include <functional>

// Reads exactly n bytes into buffer: returns n, or -1 when the stream failed
// or ended.
using ExactReader = std::function<int(uint8_t* buffer, int n)>;
// Receives one whole packet, header included.
using PacketSink = std::function<void(const uint8_t* packet, int size)>;

class PacketReader {
public:
    static constexpr int kInitialCapacity = 20480;

    // Reads packets until a read fails or a header leaves the stream
    // unreadable (a length shorter than the header itself).
    static void ReadPackets(const ExactReader& read, const PacketSink& deliver);
};

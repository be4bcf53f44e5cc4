#pragma once
// Cuts the game server's byte stream into packets as the bytes arrive, in
// whatever pieces the network delivers them. Whole packets are copied out in
// runs, straight from the bytes received; only a packet cut by the end of a
// piece is kept back until the next one. Kept apart from the socket so that
// the same code runs over a connection, over memory in the fuzzer and in
// the benchmark.

#include "net/PacketBatch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PacketCutter {
public:
    // Appends every packet that the piece completes (header included) to
    // out, in stream order. Headers with a command above the accepted range
    // or a non-positive length are dropped alone: their body, if any, is
    // read on as the next header, as the server expects. False when a length
    // of 1 to 5 leaves no way to find the next header: the stream is broken
    // and nothing more may be fed.
    bool Feed(const uint8_t* data, size_t size, PacketBatch& out);

private:
    enum class Header { Packet, Dropped, Broken };
    static Header Classify(const uint8_t* header, size_t& packetSize);
    // Completes the packet kept back from the last piece; the bytes of data
    // it used are taken off the front. False when the stream is broken.
    bool FinishPending(const uint8_t*& data, size_t& size, PacketBatch& out);

    std::vector<uint8_t> pending_;
};

#pragma once
// Received packets handed over in one piece: whole packets, each with its
// header, laid back to back. One buffer and one lock per batch instead of
// one allocation and one lock per packet.

#include "net/PacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using PacketBatch = std::vector<uint8_t>;

// Calls visit(packet, size) for each packet of the batch, in order. The
// batch holds only packets the reader cut, so every header's length holds.
template <typename Visit>
void ForEachPacket(const PacketBatch& batch, Visit&& visit)
{
    size_t at = 0;
    while (at + PacketHeader::kSize <= batch.size()) {
        const int size = PacketHeader::Read(batch.data() + at).length + 2;
        visit(batch.data() + at, size);
        at += static_cast<size_t>(size);
    }
}

#include "net/PacketReader.h"

#include "net/PacketHeader.h"

#include <cstring>
#include <memory>

void PacketReader::ReadPackets(const ExactReader& read, const PacketSink& deliver)
{
    // Left uninitialised, like the socket's read-ahead: pages that no packet
    // reaches never cost memory.
    size_t capacity = kInitialCapacity;
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    for (;;) {
        if (read(buffer.get(), PacketHeader::kSize) != PacketHeader::kSize)
            return;
        const PacketHeader header = PacketHeader::Read(buffer.get());
        // The server's stream carries such headers now and then; the body, if
        // any, is read on as the next header, as the server expects.
        if (header.command > PacketHeader::kMaxReceivedCommand || header.length <= 0)
            continue;
        // A length of 1 to 5 would ask for a negative body: there is no way to
        // find the next header again, so the connection counts as broken.
        if (header.length < PacketHeader::kCountedSize)
            return;
        const int size = header.length + 2;
        if (static_cast<size_t>(size) > capacity) {
            capacity = static_cast<size_t>(header.length) + 4;
            auto larger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
            std::memcpy(larger.get(), buffer.get(), PacketHeader::kSize);
            buffer = std::move(larger);
        }
        const int bodyLength = size - PacketHeader::kSize;
        if (read(buffer.get() + PacketHeader::kSize, bodyLength) != bodyLength)
            return;
        deliver(buffer.get(), size);
    }
}

#include "net/PacketReader.h"

#include "net/PacketHeader.h"

#include <vector>

void PacketReader::ReadPackets(const ExactReader& read, const PacketSink& deliver)
{
    std::vector<uint8_t> buffer(kInitialCapacity);
    for (;;) {
        if (read(buffer.data(), PacketHeader::kSize) != PacketHeader::kSize)
            return;
        const PacketHeader header = PacketHeader::Read(buffer.data());
        // The server's stream carries such headers now and then; the body, if
        // any, is read on as the next header, as the server expects.
        if (header.command > PacketHeader::kMaxReceivedCommand || header.length <= 0)
            continue;
        // A length of 1 to 5 would ask for a negative body: there is no way to
        // find the next header again, so the connection counts as broken.
        if (header.length < PacketHeader::kCountedSize)
            return;
        const int size = header.length + 2;
        if (static_cast<size_t>(size) > buffer.size())
            buffer.resize(static_cast<size_t>(header.length) + 4);
        const int bodyLength = size - PacketHeader::kSize;
        if (read(buffer.data() + PacketHeader::kSize, bodyLength) != bodyLength)
            return;
        deliver(buffer.data(), size);
    }
}

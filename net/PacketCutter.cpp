/*
 * Turns pieces of a byte stream into whole packets, with pending_ carrying the unfinished tail
 * from one Feed to the next. Each Feed first completes that tail through FinishPending, then walks
 * the rest in place; Classify judges the headers for both.
 */
#include "net/PacketCutter.h"

#include "net/PacketHeader.h"

#include <algorithm>

PacketCutter::Header PacketCutter::Classify(const uint8_t* header, size_t& packetSize)
{
    const PacketHeader read = PacketHeader::Read(header);
    if (read.command > PacketHeader::kMaxReceivedCommand || read.length <= 0)
        return Header::Dropped;
    if (read.length < PacketHeader::kCountedSize)
        return Header::Broken;
    // The length leaves out its own two bytes: 6 means a bare 8-byte header, 10 a packet of 12
    // bytes.
    packetSize = static_cast<size_t>(read.length) + 2;
    return Header::Packet;
}

bool PacketCutter::FinishPending(const uint8_t*& data, size_t& size, PacketBatch& out)
{
    if (pending_.empty())
        return true;
    // Moves bytes over until pending_ holds `wanted`; false while it does not.
    const auto fill = [&](size_t wanted) {
        // The inner min keeps the unsigned subtraction from wrapping: with 10 bytes held and 8
        // wanted, the piece is 0.
        const size_t piece = std::min(wanted - std::min(wanted, pending_.size()), size);
        pending_.insert(pending_.end(), data, data + piece);
        data += piece;
        size -= piece;
        return pending_.size() >= wanted;
    };
    if (!fill(PacketHeader::kSize))
        return true;
    size_t packetSize = 0;
    switch (Classify(pending_.data(), packetSize)) {
    case Header::Broken:
        return false;
    case Header::Dropped:
        // Only a header completed just now can be dropped here, so pending_ holds its 8 bytes and
        // nothing more.
        pending_.clear();
        break;
    case Header::Packet:
        if (fill(packetSize)) {
            out.insert(out.end(), pending_.begin(), pending_.end());
            pending_.clear();
        }
        break;
    }
    return true;
}

bool PacketCutter::Feed(const uint8_t* data, size_t size, PacketBatch& out)
{
    if (!FinishPending(data, size, out))
        return false;
    if (!pending_.empty())
        return true; // the whole piece went into the kept-back packet
    // Whole packets in a row are copied out together.
    size_t run = 0;
    size_t at = 0;
    bool broken = false;
    while (size - at >= PacketHeader::kSize) {
        size_t packetSize = 0;
        const Header header = Classify(data + at, packetSize);
        if (header == Header::Packet && size - at < packetSize)
            break;
        if (header != Header::Packet) {
            // Packets ahead of a bad header still reach out, even when Feed then returns false.
            out.insert(out.end(), data + run, data + at);
            broken = header == Header::Broken;
            if (broken)
                break;
            at += PacketHeader::kSize;
            run = at;
            continue;
        }
        at += packetSize;
    }
    if (broken)
        return false;
    out.insert(out.end(), data + run, data + at);
    // Keeps a partial header or a packet lacking its end; assigns nothing when the piece ended on
    // a packet's edge.
    pending_.assign(data + at, data + size);
    return true;
}

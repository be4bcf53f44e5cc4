// The receive side end to end on arbitrary bytes: the stream is cut into
// packets, each is checked and dispatched; the raw input also goes through
// the check and the dispatcher directly, so that headers the reader would
// never deliver reach them too.

#include "model/CDataConfig.h"
#include "session/GameSession.h"
#include "session/PacketCheck.h"
#include "net/PacketHeader.h"
#include "net/PacketReader.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    const CDataConfig noTables;
    GameSession session{noTables};
    // The store switch answer is routed only at this step: cover both ways.
    session.round_step = size % 2 == 0 ? kStepAwaitSelectMap : 0;

    size_t offset = 0;
    const ExactReader read = [&](uint8_t* buffer, int n) {
        if (n < 0 || size - offset < static_cast<size_t>(n))
            return -1;
        std::memcpy(buffer, data + offset, static_cast<size_t>(n));
        offset += static_cast<size_t>(n);
        return n;
    };
    PacketReader::ReadPackets(read, [&](const uint8_t* packet, int packetSize) {
        PacketCheck::CheckAndDispatch(packet, packetSize, session);
    });

    const int whole = static_cast<int>(size);
    PacketCheck::CheckAndDispatch(data, whole, session);
    if (size >= 2)
        session.DispatchCommand(PacketHeader::ReadSigned16(data) & 0xffff, data + 2, whole - 2);
    return 0;
}

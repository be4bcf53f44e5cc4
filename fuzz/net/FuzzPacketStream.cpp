// The receive side end to end on arbitrary bytes: the stream is cut into
// packets, each is checked and dispatched; the raw input also goes through
// the check and the dispatcher directly, so that headers the reader would
// never deliver reach them too.

#include "fuzz/support/FuzzSession.h"
#include "session/PacketCheck.h"
#include "net/PacketHeader.h"
#include "net/PacketCutter.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    FuzzSession rig;
    GameSession& session = *rig.session;
    // The store switch answer is routed only at this step: cover both ways.
    session.ResumeRoundAt(size % 2 == 0 ? kStepAwaitSelectMap : 0);

    // The stream arrives in pieces whose sizes the input's first byte picks.
    const size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
    PacketCutter cutter;
    PacketBatch batch;
    for (size_t at = 0; at < size; at += piece) {
        const bool sound = cutter.Feed(data + at, std::min(piece, size - at), batch);
        ForEachPacket(batch, [&](const uint8_t* packet, int packetSize) {
            PacketCheck::CheckAndDispatch(packet, packetSize, session);
        });
        batch.clear();
        if (!sound)
            break;
    }

    const int whole = static_cast<int>(size);
    PacketCheck::CheckAndDispatch(data, whole, session);
    if (size >= 2)
        session.DispatchCommand(PacketHeader::ReadSigned16(data) & 0xffff, data + 2, whole - 2);
    return 0;
}

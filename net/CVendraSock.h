#pragma once
// The game connection: cuts the server's stream into packets in the read
// loop and queues them for the engine thread, which takes and checks them.
// A broken connection is reported to the account panel unless the owner
// closes it.

#include "net/CSocketComm.h"
#include "net/PacketBatch.h"
#include "net/PacketCutter.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class ILostConnectionSink;

class CVendraSock : public CSocketComm {
public:
    explicit CVendraSock(ILostConnectionSink* panel = nullptr, ReadLoop& loop = ReadLoop::Shared())
        : CSocketComm(loop), panel_(panel)
    {
    }
    ~CVendraSock() override;

    // Bytes of received packets the queue holds at most. A paused account's
    // packets wait here until it resumes; hours of a normal store's traffic
    // fit many times over.
    static constexpr size_t kMaxQueuedBytes = 4 * 1024 * 1024;

    // Engine thread: every packet queued so far, in arrival order, replaces
    // what batch held (its buffer is reused for the next batch). The number
    // of bytes taken.
    size_t TakePackets(PacketBatch& batch);
    // Any thread: whether packets wait to be taken, or were dropped.
    bool HasNews();
    // True once when packets were dropped: packets that pass the bound
    // empty the queue, and every later packet is dropped too, so
    // that the owner starts over with a new connection rather than go on
    // with a stream that has holes.
    bool TakeOverflow() { return overflowed_.exchange(false); }
    // The first bytes of a connection: 16-bit big-endian count, then the text
    // "a,<uid>,<secret>". Returns Send's result, or -1 when the text exceeds
    // a 16-bit count.
    int SendHandshake(const std::string& uid, const std::string& secret);

protected:
    // Read loop: cuts the bytes into packets and queues the whole ones.
    bool OnBytes(const uint8_t* data, size_t size) override;
    void OnConnectionEvent(int code, const std::string& peer) override;

private:
    bool QueueBytes(const uint8_t* data, size_t size);

    ILostConnectionSink* const panel_;
    PacketCutter cutter_; // under queueLock_
    std::mutex queueLock_;
    PacketBatch queue_;
    bool dropping_ = false; // under queueLock_
    std::atomic<bool> overflowed_{false};
};

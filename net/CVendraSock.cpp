#include "net/CVendraSock.h"

#include "base/AccountPanel.h"
#include "net/PacketHeader.h"
#include "net/PacketCutter.h"

#include <memory>
#include <new>

CVendraSock::~CVendraSock()
{
    Close();
}

size_t CVendraSock::TakePackets(PacketBatch& batch)
{
    batch.clear();
    std::lock_guard<std::mutex> guard(queueLock_);
    batch.swap(queue_);
    return batch.size();
}

int CVendraSock::SendHandshake(const std::string& uid, const std::string& secret)
{
    const std::string text = "a," + uid + "," + secret;
    if (text.size() > 0xffff)
        return -1;
    std::vector<uint8_t> line(2 + text.size());
    PacketHeader::WriteUnsigned16(line.data(), static_cast<int>(text.size()));
    std::copy(text.begin(), text.end(), line.begin() + 2);
    return Send(line.data(), static_cast<int>(line.size()));
}

void CVendraSock::OnReceive(const uint8_t* data, int length)
{
    const auto size = static_cast<size_t>(length);
    std::lock_guard<std::mutex> guard(queueLock_);
    if (!dropping_ && queue_.size() + size > kMaxQueuedBytes) {
        dropping_ = true;
        PacketBatch().swap(queue_);
    }
    if (dropping_) {
        overflowed_ = true;
        return;
    }
    try {
        queue_.insert(queue_.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        // Out of memory: the packets are lost and the round's wait time-out recovers.
    }
}

void CVendraSock::OnConnectionEvent(int code, const std::string&)
{
    if (code == kConnectionBroken && !Closing() && panel_ != nullptr)
        panel_->OnConnectionLost();
}

void CVendraSock::ReceiveLoop()
{
    // Each read hands over, in one batch, the packets it completed.
    try {
        const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kReadSize);
        PacketCutter cutter;
        PacketBatch batch;
        for (;;) {
            const int got = ReceiveSome(buffer.get(), kReadSize);
            if (got <= 0)
                break;
            const bool sound = cutter.Feed(buffer.get(), static_cast<size_t>(got), batch);
            if (!batch.empty())
                OnReceive(batch.data(), static_cast<int>(batch.size()));
            batch.clear();
            if (!sound)
                break;
        }
    } catch (const std::bad_alloc&) {
        // No room for the buffers: the connection is as good as broken.
    }
    OnConnectionEvent(kConnectionBroken, PeerAddress());
}

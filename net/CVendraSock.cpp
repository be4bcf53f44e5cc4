#include "net/CVendraSock.h"

#include "net/LostConnectionSink.h"
#include "net/PacketHeader.h"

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

bool CVendraSock::HasNews()
{
    std::lock_guard<std::mutex> guard(queueLock_);
    return !queue_.empty() || overflowed_.load();
}

bool CVendraSock::OnBytes(const uint8_t* data, size_t size)
{
    const bool sound = QueueBytes(data, size);
    // Told after the queue's lock is let go: an owner that checked HasNews
    // before it listened has either seen these bytes or hears of them.
    if (panel_ != nullptr)
        panel_->OnPacketsQueued();
    return sound;
}

bool CVendraSock::QueueBytes(const uint8_t* data, size_t size)
{
    // Cut straight into the queue: whole packets are copied once.
    std::lock_guard<std::mutex> guard(queueLock_);
    const size_t before = queue_.size();
    bool sound = false;
    try {
        sound = cutter_.Feed(data, size, queue_);
    } catch (const std::bad_alloc&) {
        // No room for the packets: the connection is as good as broken, and
        // the queue keeps only whole packets.
        queue_.resize(before);
        return false;
    }
    if (dropping_ && queue_.size() > before) {
        queue_.resize(before);
        overflowed_ = true;
    } else if (queue_.size() > kMaxQueuedBytes) {
        dropping_ = true;
        PacketBatch().swap(queue_);
        overflowed_ = true;
    }
    return sound;
}

void CVendraSock::OnConnectionEvent(int code, const std::string&)
{
    if (code == kConnectionBroken && !Closing() && panel_ != nullptr)
        panel_->OnConnectionLost();
}

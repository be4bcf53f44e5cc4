#include "net/CVendraSock.h"

#include "base/AccountPanel.h"
#include "net/PacketHeader.h"
#include "net/PacketReader.h"

#include <new>

CVendraSock::~CVendraSock()
{
    Close();
}

int CVendraSock::PopPacket(std::vector<uint8_t>& out)
{
    std::lock_guard<std::mutex> guard(queueLock_);
    if (queue_.empty())
        return 0;
    out = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= out.size();
    return 1;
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
    if (!dropping_ && queuedBytes_ + size > kMaxQueuedBytes) {
        dropping_ = true;
        queue_.clear();
        queuedBytes_ = 0;
    }
    if (dropping_) {
        overflowed_ = true;
        return;
    }
    try {
        queue_.emplace_back(data, data + length);
        queuedBytes_ += size;
    } catch (const std::bad_alloc&) {
        // Out of memory: the packet is lost and the round's wait time-out recovers.
    }
}

void CVendraSock::OnConnectionEvent(int code, const std::string&)
{
    if (code == kConnectionBroken && !Closing() && panel_ != nullptr)
        panel_->OnConnectionLost();
}

void CVendraSock::ReceiveLoop()
{
    try {
        PacketReader::ReadPackets([this](uint8_t* buffer, int n) { return ReceiveExact(buffer, n); },
                                  [this](const uint8_t* packet, int size) { OnReceive(packet, size); });
    } catch (const std::bad_alloc&) {
        // No room for the receive buffer: the connection is as good as broken.
    }
    OnConnectionEvent(kConnectionBroken, PeerAddress());
}

#pragma once
// The 8-byte header in front of every game packet: length (bytes after the
// length field), command, 4 reserved bytes; big-endian. The receiving side
// reads both 16-bit fields as signed values.

#include <cstdint>
#include <cstring>

struct PacketHeader {
    static constexpr int kSize = 8;
    // Bytes of the header that the length field counts (command + reserved).
    static constexpr int kCountedSize = kSize - 2;
    // Commands above this are never accepted from the server.
    static constexpr int kMaxReceivedCommand = 1024;

    int length = 0;
    int command = 0;

    static PacketHeader Read(const uint8_t* bytes)
    {
        return {ReadSigned16(bytes), ReadSigned16(bytes + 2)};
    }

    static int ReadSigned16(const uint8_t* bytes)
    {
        return static_cast<int16_t>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1]));
    }

    static void WriteUnsigned16(uint8_t* bytes, int value)
    {
        bytes[0] = static_cast<uint8_t>((value >> 8) & 0xff);
        bytes[1] = static_cast<uint8_t>(value & 0xff);
    }
};

// Frames one request into buffer: header with the command, then the body.
// Returns the packet size, or -1 when the packet would not fit (nothing is
// written then).
inline int EncodeRequest(uint8_t* buffer, int capacity, int command, const uint8_t* body, int bodyLength)
{
    if (bodyLength < 0 || bodyLength > capacity - PacketHeader::kSize)
        return -1;
    const int size = PacketHeader::kSize + bodyLength;
    PacketHeader::WriteUnsigned16(buffer, size - 2);
    PacketHeader::WriteUnsigned16(buffer + 2, command);
    std::memset(buffer + 4, 0, 4);
    if (bodyLength > 0)
        std::memcpy(buffer + PacketHeader::kSize, body, static_cast<size_t>(bodyLength));
    return size;
}

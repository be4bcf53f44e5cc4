#pragma once
// Game packets as raw bytes, the way a server writes them: for the tests of
// the receive side.

#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

// An 8-byte header: length (bytes after the length field), command, 4 reserved.
inline Bytes Header(int length, int command)
{
    return {uint8_t(length >> 8), uint8_t(length), uint8_t(command >> 8), uint8_t(command), 0, 0, 0, 0};
}

inline Bytes Packet(int command, const Bytes& body)
{
    Bytes packet = Header(int(body.size()) + 6, command);
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

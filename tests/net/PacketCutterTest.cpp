// The stream cut into packets however the network splits it: the same
// packets for every piece size, dropped headers skipped alone, a broken
// length ending the stream after the packets before it.

#include "net/PacketCutter.h"
#include "tests/support/PacketBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// A packet whose body is bodySize bytes of a pattern.
Bytes PatternPacket(int command, size_t bodySize)
{
    Bytes body;
    for (size_t i = 0; i < bodySize; ++i)
        body.push_back(uint8_t(i * 7 + 1));
    return Packet(command, body);
}

// Feeds the stream in pieces whose sizes nextPiece gives; the packets cut,
// and whether the stream stayed sound.
std::pair<std::vector<Bytes>, bool> Cut(const Bytes& stream, const std::function<size_t()>& nextPiece)
{
    PacketCutter cutter;
    PacketBatch batch;
    bool sound = true;
    for (size_t at = 0, piece = 0; at < stream.size() && sound; at += piece) {
        piece = std::min(nextPiece(), stream.size() - at);
        sound = cutter.Feed(stream.data() + at, piece, batch);
    }
    std::vector<Bytes> packets;
    ForEachPacket(batch, [&](const uint8_t* packet, int size) { packets.emplace_back(packet, packet + size); });
    return {packets, sound};
}

const size_t kPieceSizes[] = {1, 2, 3, 5, 7, 8, 9, 13, 64, 1000, 65536};

TEST(PacketCutter, EveryPieceSizeGivesTheSamePackets)
{
    const Bytes empty = PatternPacket(580, 0);
    const Bytes small = PatternPacket(582, 4);
    const Bytes big = PatternPacket(569, 29992);
    // A header with a command above the range (its 10 body bytes are read
    // as the next headers: one with length 0, one negative), each dropped.
    const Bytes stream = Join({empty, small, Header(16, 1025), Header(0, 580), Header(0x8000, 580), big, small});
    const std::vector<Bytes> expected = {empty, small, big, small};
    for (const size_t piece : kPieceSizes) {
        const auto [packets, sound] = Cut(stream, [piece] { return piece; });
        EXPECT_TRUE(sound) << piece;
        EXPECT_EQ(packets, expected) << piece;
    }
    // Pieces of every size in turn, as a busy network delivers them.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const auto [packets, sound] = Cut(stream, [&] { return size_t(1 + random() % 40); });
        ASSERT_TRUE(sound) << round;
        ASSERT_EQ(packets, expected) << round;
    }
}

TEST(PacketCutter, ALengthShorterThanTheHeaderBreaksTheStreamAfterThePacketsBefore)
{
    const Bytes small = PatternPacket(582, 4);
    for (int length = 1; length <= 5; ++length) {
        const Bytes stream = Join({small, Header(length, 580), small});
        for (const size_t piece : kPieceSizes) {
            const auto [packets, sound] = Cut(stream, [piece] { return piece; });
            EXPECT_FALSE(sound) << length << " " << piece;
            EXPECT_EQ(packets, std::vector<Bytes>{small}) << length << " " << piece;
        }
    }
}

} // namespace

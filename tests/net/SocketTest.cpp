// The game connection against a real TCP peer on loopback.

#include "model/CDataConfig.h"
#include "session/GameSession.h"
#include "tests/support/LoneSession.h"
#include "tests/support/LoopbackListener.h"
#include "net/CVendraSock.h"
#include "tests/support/PacketBytes.h"
#include "tests/support/PollUntil.h"
#include "tests/support/RecordingPanel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <net/if.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Waits on the receiving side go through here with a limit of ten seconds, so a packet that never
// arrives fails its test instead of hanging it.
bool WaitFor(const std::function<bool()>& pred)
{
    return PollUntil(pred, std::chrono::seconds(10));
}

// The server side: one listening socket on 127.0.0.1 and the accepted peer.
class LoopbackPeer {
public:
    // The port is left at 0 by the empty initialiser, so the kernel picks a free one and
    // getsockname reads back which.
    LoopbackPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The calls run in this order and stop at the first failure. ADD_FAILURE is used because a
        // fatal ASSERT cannot return out of a constructor.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "listen: " << errno;
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        ClosePeer();
        ::close(listener_);
    }

    uint16_t Port() const { return port_; }
    // Called after the client's Connect in the same thread: the kernel completes the TCP handshake
    // from the listen backlog, so neither call waits for the other.
    void Accept()
    {
        peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Without TCP_NODELAY the kernel could join the small writes of WriteBytewise into larger
        // segments.
        const int on = 1;
        ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    // MSG_NOSIGNAL turns a write to an ended connection into a failed assertion rather than a
    // SIGPIPE that kills the test program. The assertion leaves only Write, not the calling test.
    void Write(const Bytes& bytes) { ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    // One byte per segment, so that the client sees the stream in pieces.
    void WriteBytewise(const Bytes& bytes)
    {
        for (uint8_t byte : bytes) {
            Write({byte});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Blocks until n bytes have come or the stream ends. A shorter result, down to an empty one,
    // means that the connection ended or failed first.
    Bytes Read(size_t n)
    {
        Bytes bytes(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t piece = ::recv(peer_, bytes.data() + got, n - got, 0);
            if (piece <= 0)
                break;
            got += size_t(piece);
        }
        bytes.resize(got);
        return bytes;
    }
    // Setting peer_ to -1 lets a test close early: the destructor calls this again and must not
    // close a descriptor number that may have been reused.
    void ClosePeer()
    {
        if (peer_ >= 0)
            ::close(peer_);
        peer_ = -1;
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    uint16_t port_ = 0;
};

class GameConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
        peer.Accept();
        ASSERT_EQ(sock.StartReceiver(), 0);
    }

    // Pops every packet that arrives until the connection has been reported
    // lost or count packets arrived.
    std::vector<Bytes> PopPackets(size_t count)
    {
        // Each packet is copied out, because the same batch is handed to the next TakePackets. The
        // result of WaitFor is not checked: after a timeout the caller's comparison shows what is
        // missing.
        std::vector<Bytes> packets;
        PacketBatch batch;
        WaitFor([&] {
            sock.TakePackets(batch);
            ForEachPacket(batch, [&](const uint8_t* packet, int size) { packets.emplace_back(packet, packet + size); });
            return packets.size() >= count || panel.connectionLost > 0;
        });
        return packets;
    }

    LoopbackPeer peer;
    RecordingPanel panel;
    // Declared last and so destroyed first, while the panel it points to still exists.
    CVendraSock sock{&panel};
};

} // namespace

TEST_F(GameConnection, PacketsInPiecesOrOversizedArriveWholeInOrder)
{
    const Bytes empty = Packet(580, {});
    const Bytes small = Packet(582, {0x0a, 0x02, 0x08, 0x05});
    Bytes bigBody(29992);
    // Steps of 7 modulo 256 pass through all 256 byte values before repeating, so a shift by fewer
    // than 256 bytes shows in the comparison.
    for (size_t i = 0; i < bigBody.size(); ++i)
        bigBody[i] = uint8_t(i * 7);
    const Bytes big = Packet(569, bigBody);
    // 29992 bytes of body and 8 of header.
    ASSERT_EQ(big.size(), 30000u);

    // 8 and 12 bytes go out singly, so both headers and the second body can reach the client in
    // fragments.
    peer.WriteBytewise(Join({empty, small}));
    peer.Write(big);
    peer.Write(small);

    EXPECT_EQ(PopPackets(4), (std::vector<Bytes>{empty, small, big, small}));
    EXPECT_EQ(panel.connectionLost, 0);
}

TEST_F(GameConnection, DroppedHeadersLeaveTheirBodyToBeReadAsTheNextHeader)
{
    const Bytes good = Packet(600, {0x08, 0x01});
    // Command 1025 claiming a 10-byte body, then a non-positive length and a
    // negative one (0x8000): each header alone is dropped.
    peer.Write(Join({Header(16, 1025), Header(0, 580), Header(0x8000, 580), good}));
    // Skipping the 10 claimed bytes would swallow the second header and two bytes of the third.
    // The next length would then be read from the command 580, and the good packet would be lost.
    EXPECT_EQ(PopPackets(1), (std::vector<Bytes>{good}));
    EXPECT_EQ(panel.connectionLost, 0);
}

TEST_F(GameConnection, PeerClosingIsReportedExactlyOnce)
{
    peer.Write(Packet(580, {}));
    peer.ClosePeer();
    // Two packets are asked for but one was sent, so the wait ends through the reported loss.
    EXPECT_EQ(PopPackets(2).size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return panel.connectionLost > 0; }));
    sock.Close();
    EXPECT_EQ(panel.connectionLost, 1);
}

TEST_F(GameConnection, OwnCloseDuringABlockingReadEndsTheThreadWithoutReport)
{
    // Half a header: the receive thread waits for the rest.
    peer.Write({0x00, 0x06, 0x02});
    // Gives the receiver time to take the three bytes and wait for more.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sock.Close();
    EXPECT_FALSE(sock.IsOpen());
    EXPECT_EQ(panel.connectionLost, 0);
    // Read returns nothing only once the stream has ended; on an open connection it would block.
    EXPECT_TRUE(peer.Read(1).empty()) << "the peer sees the connection end";
}

TEST(GameConnectionBroken, LengthShorterThanTheHeaderEndsTheConnection)
{
    // The length field counts the header bytes after itself, so an empty packet carries 6. Lengths
    // 1 to 5 cannot hold a header and end the connection, whereas zero and negative ones merely
    // drop it.
    for (int length = 1; length <= 5; ++length) {
        LoopbackPeer peer;
        RecordingPanel panel;
        CVendraSock sock(&panel);
        ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
        peer.Accept();
        sock.StartReceiver();
        // Sent in one write, so that a valid packet is already behind the bad header; it must not
        // be delivered.
        peer.Write(Join({Header(length, 580), Packet(580, {})}));
        ASSERT_TRUE(WaitFor([&] { return panel.connectionLost > 0; })) << length;
        PacketBatch batch;
        EXPECT_EQ(sock.TakePackets(batch), 0u) << length;
        sock.Close();
        EXPECT_EQ(panel.connectionLost, 1) << length;
    }
}

TEST(GameConnectionsShared, ManyConnectionsOnOneReadLoopEachGetTheirOwnStreamInOrder)
{
    // One read loop serves every connection: streams written at once must
    // not mix, and closing one leaves the others reading.
    constexpr int kConnections = 8;
    constexpr int kPackets = 300;
    struct Connection {
        LoopbackPeer peer;
        RecordingPanel panel;
        CVendraSock sock{&panel};
        std::vector<Bytes> received;
    };
    // Held by pointer because each sock keeps the address of its panel, which must not move when
    // the vector grows.
    std::vector<std::unique_ptr<Connection>> connections;
    for (int c = 0; c < kConnections; ++c) {
        auto& connection = connections.emplace_back(std::make_unique<Connection>());
        ASSERT_TRUE(connection->sock.Connect("127.0.0.1", connection->peer.Port()));
        connection->peer.Accept();
        ASSERT_EQ(connection->sock.StartReceiver(), 0);
    }
    // The body's bytes all hold the connection's number, so a mixed stream shows. For i = 49 the
    // command is 581 and the body 50 bytes long.
    const auto packetOf = [](int c, int i) { return Packet(580 + i % 3, Bytes(size_t(1 + i % 50), uint8_t(c))); };
    // The first connection had some traffic and closes while the others read.
    for (int i = 0; i < 20; ++i)
        connections[0]->peer.Write(packetOf(0, i));
    std::vector<std::thread> writers;
    for (int c = 1; c < kConnections; ++c) {
        // c is captured by value, since the loop changes it while earlier writers run. The vector
        // itself no longer changes.
        writers.emplace_back([&, c] {
            for (int i = 0; i < kPackets; ++i)
                connections[size_t(c)]->peer.Write(packetOf(c, i));
        });
    }
    // Closed while the writers may still be sending on the other seven.
    connections[0]->sock.Close();
    for (std::thread& writer : writers)
        writer.join();
    PacketBatch batch;
    // Every connection is drained in each round, even after one is found incomplete; only the
    // verdict is combined.
    ASSERT_TRUE(WaitFor([&] {
        bool all = true;
        for (int c = 1; c < kConnections; ++c) {
            Connection& connection = *connections[size_t(c)];
            connection.sock.TakePackets(batch);
            ForEachPacket(batch, [&](const uint8_t* p, int size) { connection.received.emplace_back(p, p + size); });
            all = all && connection.received.size() >= size_t(kPackets);
        }
        return all;
    }));
    for (int c = 1; c < kConnections; ++c) {
        std::vector<Bytes> expected;
        for (int i = 0; i < kPackets; ++i)
            expected.push_back(packetOf(c, i));
        EXPECT_EQ(connections[size_t(c)]->received, expected) << c;
    }
    for (const auto& connection : connections)
        EXPECT_EQ(connection->panel.connectionLost, 0);
}

TEST_F(GameConnection, HandshakeAndRequestsReachThePeerAsTheirBytes)
{
    // Two length bytes and nine of text. This length does not count itself, hence 0x0009.
    EXPECT_EQ(sock.SendHandshake("u7", "s3cr"), 11);
    const std::string text = "a,u7,s3cr";
    EXPECT_EQ(peer.Read(11), Join({{0x00, 0x09}, Bytes(text.begin(), text.end())}));

    LoneSession lone{nullptr, &sock};
    GameSession& session = lone.session;
    ASSERT_EQ(session.SendInit(), 0);
    ASSERT_EQ(session.SendHeartbeat(), 0);
    // Two packets back to back: length 6 with command 0x0420 (1056) and no body, then length 8
    // with command 0x041B (1051) and a two-byte body.
    EXPECT_EQ(peer.Read(18), (Bytes{0x00, 0x06, 0x04, 0x20, 0, 0, 0, 0, 0x00, 0x08, 0x04, 0x1B, 0, 0, 0, 0, 0x08, 0x01}));
}

TEST_F(GameConnection, AFullSendBufferTakesNothingAndThePeerNeverSeesHalfAPacket)
{
    // The peer reads nothing until the buffers are full: every send then
    // took its packet whole or not at all.
    const Bytes packet = Packet(1051, Bytes(4093, 0x11));
    size_t taken = 0;
    for (int tries = 0; tries < 100000; ++tries) {
        const int sent = sock.Send(packet.data(), int(packet.size()));
        ASSERT_TRUE(sent == 0 || sent == int(packet.size())) << sent;
        if (sent == 0)
            break;
        ++taken;
    }
    ASSERT_GT(taken, 0u);
    EXPECT_EQ(sock.Send(packet.data(), int(packet.size())), 0) << "still full";
    // Once the peer reads, one more packet goes, after whatever was left.
    // Closing may cut the last one short; none before it has a hole.
    Bytes received;
    std::thread reader([&] { received = peer.Read((taken + 2) * packet.size()); });
    ASSERT_TRUE(WaitFor([&] { return sock.Send(packet.data(), int(packet.size())) > 0; }));
    sock.Close();
    reader.join();
    Bytes expected;
    for (size_t i = 0; i <= taken; ++i)
        expected.insert(expected.end(), packet.begin(), packet.end());
    ASSERT_GT(received.size(), taken * packet.size());
    EXPECT_TRUE(std::equal(received.begin(), received.end(), expected.begin()));
}

TEST(GameConnectionSetup, ConnectFailsWhenRefusedOrAlreadyOpen)
{
    uint16_t closedPort;
    {
        // The block ends the listener's life, so nothing listens on the port when it is tried.
        LoopbackPeer gone;
        closedPort = gone.Port();
    }
    CVendraSock sock;
    EXPECT_FALSE(sock.Connect("127.0.0.1", closedPort));
    EXPECT_EQ(sock.LastError(), ECONNREFUSED);
    EXPECT_FALSE(sock.Connect("not an address", closedPort));
    EXPECT_EQ(sock.Send(reinterpret_cast<const uint8_t*>("x"), 1), 0) << "closed socket sends nothing";

    LoopbackPeer peer;
    // Succeeds without Accept, as the listen backlog completes the handshake.
    ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
    EXPECT_FALSE(sock.Connect("127.0.0.1", peer.Port()));
    EXPECT_EQ(sock.PeerAddress(), "127.0.0.1");
}

TEST(GameConnectionSetup, AConnectWaitsOnTheReadLoopAndEndsOnceOrWithTheClose)
{
    CVendraSock sock;
    std::atomic<int> ended{0};
    const auto count = [&] { ++ended; };
    // Refused, at once or once the loop has seen it.
    uint16_t closedPort;
    {
        LoopbackPeer gone;
        closedPort = gone.Port();
    }
    if (sock.StartConnect("127.0.0.1", closedPort, count)) {
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    }
    EXPECT_FALSE(sock.FinishConnect());
    EXPECT_EQ(sock.LastError(), ECONNREFUSED);
    EXPECT_FALSE(sock.IsOpen());

    // A handshake that never comes holds no thread; closing ends the wait.
    const int before = ended;
    UnansweredListener silent;
    ASSERT_TRUE(sock.StartConnect("127.0.0.1", silent.Port(), count));
    sock.Close();
    EXPECT_FALSE(sock.FinishConnect());
    EXPECT_EQ(sock.LastError(), ECANCELED);
    EXPECT_EQ(ended, before) << "no end is told after the close";

    LoopbackPeer peer;
    ASSERT_TRUE(sock.StartConnect("127.0.0.1", peer.Port(), count));
    ASSERT_TRUE(WaitFor([&] { return ended == before + 1; }));
    EXPECT_TRUE(sock.FinishConnect());
    EXPECT_TRUE(sock.IsOpen());
}

TEST_F(GameConnection, AFloodPastTheQueueBoundEmptiesItAndIsReportedOnce)
{
    // Nobody pops, as while the account is paused: 200 packets of 30000
    // bytes pass the bound once; the queue keeps none of them.
    const Bytes big = Packet(569, Bytes(29992, 0x55));
    const Bytes small = Packet(582, {0x08, 0x01});
    // Queued before the flood, so it is among the packets the overflow throws away.
    peer.Write(small);
    for (int i = 0; i < 200; ++i)
        peer.Write(big);
    ASSERT_TRUE(WaitFor([&] { return sock.TakeOverflow(); }));
    peer.Write(small);
    peer.ClosePeer();
    // The end of the stream comes after the last byte, so once the loss is reported no more
    // packets can arrive and the checks below see a settled queue.
    ASSERT_TRUE(WaitFor([&] { return panel.connectionLost > 0; }));
    PacketBatch batch;
    EXPECT_EQ(sock.TakePackets(batch), 0u) << "packets after an overflow are dropped too";
    EXPECT_TRUE(sock.TakeOverflow()) << "the last packet was dropped";
    EXPECT_FALSE(sock.TakeOverflow());
}

namespace {

// Switches the loopback of the calling thread's network namespace.
bool SetLoopbackUp(bool up)
{
    // The socket carries no traffic; it only gives ioctl a handle on the namespace it was created
    // in.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        // The flags were read first so that only IFF_UP changes and the others are written back as
        // they were.
        request.ifr_flags = static_cast<short>(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

TEST(GameConnectionDeadPeer, APeerGoneWithoutClosingIsNoticedWithoutTheRoundsTimeOut)
{
    // In a network namespace of its own (only this thread's), the loopback
    // can be taken down under an open connection: from then on nothing
    // arrives, not even a FIN, as when the server's machine loses power.
    bool isolated = false;
    int lost = 0;
    // unshare moves only the calling thread, so the namespace is left behind when this thread
    // ends. The join makes isolated and lost readable afterwards without a lock.
    std::thread([&] {
        // A new network namespace starts with its loopback down. Where unshare is not permitted,
        // isolated stays false and the test is skipped.
        if (::unshare(CLONE_NEWNET) != 0 || !SetLoopbackUp(true))
            return;
        isolated = true;
        LoopbackPeer peer;
        RecordingPanel panel;
        CVendraSock sock(&panel);
        sock.SetDeadPeerTime(2000);
        ASSERT_TRUE(sock.Connect("127.0.0.1", peer.Port()));
        peer.Accept();
        ASSERT_EQ(sock.StartReceiver(), 0);
        ASSERT_TRUE(SetLoopbackUp(false));
        // The engine's heartbeats keep going out meanwhile.
        const Bytes heartbeat = Packet(1051, {0x08, 0x01});
        PollUntil(
            [&] {
                sock.Send(heartbeat.data(), int(heartbeat.size()));
                return panel.connectionLost > 0;
            },
            std::chrono::seconds(60), std::chrono::milliseconds(100));
        // Read before Close, so that it counts what was reported while the connection was still
        // open on this side.
        lost = panel.connectionLost;
        sock.Close();
    }).join();
    if (!isolated)
        GTEST_SKIP() << "no network namespace of our own here";
    EXPECT_EQ(lost, 1);
}
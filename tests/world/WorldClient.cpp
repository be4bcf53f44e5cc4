/*
 * A blocking TCP client for the tests, speaking the game's framing over the loopback address.
 * Handshake and Send build frames for SendRaw, while Read and ReadUntil take answers apart using
 * ReadBytes. When no connection is made, fd_ stays -1: sending then does nothing and reading
 * returns nothing.
 */
#include "WorldClient.h"

#include "world/WorldCommands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

WorldClient::WorldClient(uint16_t port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

WorldClient::~WorldClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int WorldClient::Command(const std::string& name)
{
    return world::CommandOf(name);
}

void WorldClient::SendRaw(const std::string& bytes)
{
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the test process. The loop is needed because send may take only part
        // of the bytes.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void WorldClient::Handshake(const std::string& uid, const std::string& secret)
{
    const std::string text = "a," + uid + "," + secret;
    // The two length bytes, high byte first, count the text only: "a,u,s" gives 0 and 5.
    std::string bytes{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xff)};
    SendRaw(bytes + text);
}

void WorldClient::Send(int command, const std::string& body, uint32_t reserved)
{
    // The length covers command and reserved (6 bytes) but not itself: a body of 10 gives 16, with
    // 18 bytes sent. It has to fit in 16 bits.
    const size_t length = 6 + body.size();
    std::string bytes{static_cast<char>(length >> 8), static_cast<char>(length & 0xff),
                      static_cast<char>(command >> 8), static_cast<char>(command & 0xff),
                      static_cast<char>(reserved >> 24), static_cast<char>(reserved >> 16),
                      static_cast<char>(reserved >> 8), static_cast<char>(reserved)};
    SendRaw(bytes + body);
}

// May return fewer than n bytes on timeout, close or error. The wait applies to each poll, not to
// the whole read.
std::string WorldClient::ReadBytes(size_t n, int waitMs)
{
    std::string out;
    while (fd_ >= 0 && out.size() < n) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            break;
        char buf[4096];
        // Asks for no more than is still missing, so the next packet stays in the socket.
        const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0)
            break;
        out.append(buf, static_cast<size_t>(got));
    }
    return out;
}

std::optional<Packet> WorldClient::Read(int waitMs)
{
    const std::string head = ReadBytes(8, waitMs);
    if (head.size() < 8)
        return std::nullopt;
    // Without the unsigned cast, a byte of 0x80 or more could turn negative and spoil the length.
    const auto u = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    Packet p;
    p.length = (u(0) << 8) | u(1);
    p.command = (u(2) << 8) | u(3);
    // A length below 6 gives an empty body instead of a huge size.
    p.body = ReadBytes(static_cast<size_t>(std::max(0, p.length - 6)), waitMs);
    return p;
}

// The packet looked for is the last one returned; on a timeout the result holds whatever came
// before.
std::vector<Packet> WorldClient::ReadUntil(int command, int waitMs)
{
    std::vector<Packet> seen;
    while (auto p = Read(waitMs)) {
        seen.push_back(*p);
        if (p->command == command)
            break;
    }
    return seen;
}

bool WorldClient::ClosedByPeer(int waitMs)
{
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, waitMs) <= 0)
        return false;
    char c;
    // Receiving 0 bytes means the peer has closed; peeking leaves any waiting data unread.
    return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
}

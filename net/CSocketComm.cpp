#include "net/CSocketComm.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

CSocketComm::~CSocketComm()
{
    Close();
}

namespace {

// A peer gone without a FIN is noticed by the kernel: the heartbeat that
// stays unacknowledged, or the keep-alive probes of an idle connection,
// end the connection with an error that the receive thread sees.
void WatchForDeadPeer(int fd, int deadPeerMs)
{
    const int on = 1;
    const int seconds = std::max(1, deadPeerMs / 1000);
    const int idle = std::max(1, seconds / 3);
    const int interval = std::max(1, seconds / 9);
    const int probes = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &deadPeerMs, sizeof deadPeerMs);
}

} // namespace

bool CSocketComm::Connect(const std::string& address, uint16_t port)
{
    if (IsOpen())
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        lastError_ = EINVAL;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    WatchForDeadPeer(fd, deadPeerMs_);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    peer_ = address;
    socket_ = fd;
    return true;
}

int CSocketComm::StartReceiver()
{
    closing_ = false;
    if (receiver_.joinable() || !IsOpen())
        return 0;
    try {
        receiver_ = std::thread([this] { ReceiveLoop(); });
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

int CSocketComm::Send(const uint8_t* data, int count)
{
    const int fd = socket_.load();
    if (fd < 0 || data == nullptr)
        return 0;
    pollfd writable{fd, POLLOUT, 0};
    const int ready = ::poll(&writable, 1, 0);
    if (ready <= 0)
        return ready;
    // MSG_NOSIGNAL: a peer that went away must give an error, not SIGPIPE.
    const ssize_t sent = ::send(fd, data, static_cast<size_t>(count), MSG_NOSIGNAL);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int CSocketComm::ReceiveSome(uint8_t* buffer, size_t capacity)
{
    for (;;) {
        pollfd readable{socket_.load(), POLLIN, 0};
        if (readable.fd < 0)
            return -1;
        if (::poll(&readable, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        const ssize_t piece = ::recv(readable.fd, buffer, capacity, 0);
        if (piece < 0 && errno == EINTR)
            continue;
        return piece <= 0 ? -1 : static_cast<int>(piece);
    }
}

void CSocketComm::Close()
{
    closing_ = true;
    const int fd = socket_.load();
    // shutdown wakes a receive thread blocked in poll or recv; the descriptor
    // stays valid until that thread has ended, so it can never read a reused one.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    if (receiver_.joinable()) {
        if (receiver_.get_id() == std::this_thread::get_id())
            receiver_.detach();
        else
            receiver_.join();
    }
    if (fd >= 0) {
        socket_ = -1;
        ::close(fd);
    }
}

#include "net/CSocketComm.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <future>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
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

bool CSocketComm::StartConnect(const std::string& address, uint16_t port, std::function<void()> ended)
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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    WatchForDeadPeer(fd, deadPeerMs_);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    peer_ = address;
    unsent_.clear();
    connect_ended_ = std::move(ended);
    connecting_ = true;
    socket_ = fd;
    // The end of the connect is the first writability, or the failure.
    watch_ = loop_.Add(fd, *this, ReadLoop::Wait::Writable);
    if (watch_ != 0)
        return true;
    lastError_ = errno;
    connecting_ = false;
    socket_ = -1;
    ::close(fd);
    return false;
}

void CSocketComm::OnWritable()
{
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket_.load(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    connect_error_ = error;
    connecting_ = false;
    const std::function<void()> ended = std::move(connect_ended_);
    ended();
}

bool CSocketComm::FinishConnect()
{
    // The loop has let go of the writability wait already.
    watch_ = 0;
    // Failed at once, or closed: LastError() says which already.
    if (!IsOpen())
        return false;
    lastError_ = connect_error_.load();
    if (lastError_ == 0)
        return true;
    ::close(socket_.exchange(-1));
    return false;
}

bool CSocketComm::Connect(const std::string& address, uint16_t port)
{
    // Shared: the loop may still be inside the call when this returns.
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    if (!StartConnect(address, port, [ended] { ended->set_value(); }))
        return false;
    done.wait();
    return FinishConnect();
}

int CSocketComm::StartReceiver()
{
    closing_ = false;
    if (watch_ != 0 || !IsOpen())
        return 0;
    watch_ = loop_.Add(socket_.load(), *this);
    return watch_ != 0 ? 0 : -1;
}

int CSocketComm::Send(const uint8_t* data, int count)
{
    const int fd = socket_.load();
    if (fd < 0 || data == nullptr)
        return 0;
    // What an earlier send left goes first; while it cannot, nothing new goes.
    const int earlier = SendUnsent(fd);
    if (earlier <= 0)
        return earlier;
    const ssize_t sent = SendNow(fd, data, static_cast<size_t>(count));
    if (sent <= 0)
        return static_cast<int>(sent);
    // Room for part of it only: the rest goes before anything else, so that
    // the peer never sees half a packet.
    unsent_.assign(data + sent, data + count);
    return count;
}

ssize_t CSocketComm::SendNow(int fd, const uint8_t* data, size_t count)
{
    // MSG_NOSIGNAL: a peer that went away must give an error, not SIGPIPE.
    const ssize_t sent = ::send(fd, data, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    return sent;
}

int CSocketComm::SendUnsent(int fd)
{
    if (unsent_.empty())
        return 1;
    const ssize_t sent = SendNow(fd, unsent_.data(), unsent_.size());
    if (sent <= 0)
        return static_cast<int>(sent);
    unsent_.erase(unsent_.begin(), unsent_.begin() + sent);
    return unsent_.empty() ? 1 : 0;
}

bool CSocketComm::OnReadable(uint8_t* scratch, size_t capacity)
{
    const ssize_t got = ::recv(socket_.load(), scratch, capacity, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (got > 0 && OnBytes(scratch, static_cast<size_t>(got)))
        return true;
    OnConnectionEvent(kConnectionBroken, peer_);
    return false;
}

void CSocketComm::Close()
{
    closing_ = true;
    if (connecting_.exchange(false))
        lastError_ = ECANCELED;
    // Out of the read loop first: once Remove returns, no read runs or
    // follows, so the descriptor closed below is never read as a reused one.
    if (watch_ != 0) {
        loop_.Remove(watch_);
        watch_ = 0;
    }
    const int fd = socket_.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

#pragma once
// A listening TCP socket on 127.0.0.1 with a port the system chose: the
// test servers' way in, and one that never lets a connect through.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// The listening socket, or -1; port receives the chosen port.
inline int ListenOnLoopback(int backlog, uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A server that never answers a connect, as one behind a firewall that drops
// the packets: a listener that accepts nothing, its queue filled, so that
// every further connect waits in vain for its handshake.
class UnansweredListener {
public:
    UnansweredListener()
    {
        listener_ = ListenOnLoopback(0, port_);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        // Fillers until one's handshake goes unanswered too.
        for (int i = 0; i < 8; ++i) {
            const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            fillers_[i] = filler;
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            pollfd done{filler, POLLOUT, 0};
            if (poll(&done, 1, 200) == 0)
                break;
        }
    }
    ~UnansweredListener()
    {
        for (const int filler : fillers_)
            if (filler >= 0)
                close(filler);
        close(listener_);
    }
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    uint16_t Port() const { return port_; }

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    int fillers_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

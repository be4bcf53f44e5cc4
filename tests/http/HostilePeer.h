#pragma once
// A web peer on loopback that answers every request with an answer that
// never ends: plain bytes as fast as the client takes them, a gzip stream
// that decodes to ever more zeros, a body that trickles one byte at a time,
// or a length announced far past any bound. It stops with the test.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class HostilePeer {
public:
    enum class Mode { Endless, EndlessGzip, Trickle, HugeLength };

    explicit HostilePeer(Mode mode);
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    void Serve();
    void Answer(int client);

    const Mode mode_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

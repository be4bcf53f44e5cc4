#pragma once
// A TCP client over IPv4 with one receive thread. Subclasses say what the
// receive thread does with the stream and with a broken connection.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

class CSocketComm {
public:
    static constexpr uint16_t kDefaultPort = 443;
    // Event code of OnConnectionEvent: the connection broke.
    static constexpr int kConnectionBroken = 2;

    CSocketComm() = default;
    // Subclasses must Close() in their own destructor: the receive thread
    // calls their overrides.
    virtual ~CSocketComm();
    CSocketComm(const CSocketComm&) = delete;
    CSocketComm& operator=(const CSocketComm&) = delete;

    // How long a peer that vanished without closing the connection (power
    // cut, network gone) goes unnoticed at most: the time sent bytes may
    // stay unacknowledged, and the time an idle connection's probes take.
    static constexpr int kDeadPeerMs = 45000;

    // address is dotted IPv4 text. Blocks until connected or the connect
    // time-out. False when a socket is already open or connecting failed;
    // LastError() then holds the errno.
    bool Connect(const std::string& address, uint16_t port = kDefaultPort);
    // For the next Connect; tests shorten it.
    void SetDeadPeerTime(int ms) { deadPeerMs_ = ms; }
    // Clears the closing flag and starts the receive thread when the socket
    // is open and none runs. 0, or -1 when no thread could be started.
    int StartReceiver();
    // Never waits for writability: one send call when the socket is writable
    // now. Returns the bytes accepted, 0 when closed or not writable, -1 on error.
    int Send(const uint8_t* data, int count);
    // Receive thread only. Waits without time-out until bytes arrive and
    // reads as many as there are, up to capacity: one system call serves
    // many small packets. The count, or -1 when the connection failed or the
    // peer closed it.
    int ReceiveSome(uint8_t* buffer, size_t capacity);
    // Wakes and ends the receive thread (no lost-connection report follows)
    // and closes the socket.
    void Close();
    // The owner announces that it closes the connection itself.
    void SetClosing() { closing_ = true; }

    bool IsOpen() const { return socket_.load() >= 0; }
    int LastError() const { return lastError_; }
    const std::string& PeerAddress() const { return peer_; }

protected:
    virtual void OnReceive(const uint8_t* data, int length) = 0;
    virtual void OnConnectionEvent(int code, const std::string& peer) = 0;
    virtual void ReceiveLoop() = 0;

    bool Closing() const { return closing_.load(); }

private:
    std::atomic<int> socket_{-1};
    std::atomic<bool> closing_{false};
    std::thread receiver_;
    std::string peer_;
    int lastError_ = 0;
    int deadPeerMs_ = kDeadPeerMs;
};

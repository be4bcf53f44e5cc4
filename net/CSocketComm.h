#pragma once
// A TCP client over IPv4 whose reads the process's read loop serves.
// Subclasses say what becomes of the bytes and of a broken connection.

#include "net/ReadLoop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class CSocketComm : private ReadLoop::Reader {
public:
    static constexpr uint16_t kDefaultPort = 443;
    // Event code of OnConnectionEvent: the connection broke.
    static constexpr int kConnectionBroken = 2;

    // loop serves the reads once the receiver starts; it outlives the socket.
    explicit CSocketComm(ReadLoop& loop = ReadLoop::Shared()) : loop_(loop) {}
    // Subclasses must Close() in their own destructor: the read loop calls
    // their overrides.
    virtual ~CSocketComm();
    CSocketComm(const CSocketComm&) = delete;
    CSocketComm& operator=(const CSocketComm&) = delete;

    // How long a peer that vanished without closing the connection (power
    // cut, network gone) goes unnoticed at most: the time sent bytes may
    // stay unacknowledged, and the time an idle connection's probes take.
    static constexpr int kDeadPeerMs = 45000;

    // address is dotted IPv4 text. Starts connecting without waiting: ended
    // is called once, on the read loop's thread, when the connect has
    // succeeded or failed (never after Close); the owner then calls
    // FinishConnect. False when a socket is already open or the connect
    // failed at once; LastError() then holds the errno.
    bool StartConnect(const std::string& address, uint16_t port, std::function<void()> ended);
    // After ended, or after StartConnect failed: true when connected; else
    // the socket is closed and LastError() holds the errno (ECANCELED when
    // Close came first).
    bool FinishConnect();
    // The same, waiting until connected or the connect time-out.
    bool Connect(const std::string& address, uint16_t port = kDefaultPort);
    // For the next Connect; tests shorten it.
    void SetDeadPeerTime(int ms) { deadPeerMs_ = ms; }
    // Clears the closing flag and hands the open socket to the read loop
    // unless it has it already. 0, or -1 when the loop cannot watch it.
    int StartReceiver();
    // Never waits: a full send buffer takes nothing. Of data that finds room
    // for part of it, the rest is kept and goes first at the next call.
    // Returns the bytes accepted, 0 when closed or the buffer is full, -1 on
    // error.
    int Send(const uint8_t* data, int count);
    // Takes the socket from the read loop (no lost-connection report
    // follows) and closes it.
    void Close();
    // The owner announces that it closes the connection itself.
    void SetClosing() { closing_ = true; }

    bool IsOpen() const { return socket_.load() >= 0; }
    int LastError() const { return lastError_; }
    const std::string& PeerAddress() const { return peer_; }

protected:
    // Read loop: bytes as they arrived. False when they break the stream:
    // the connection then counts as broken.
    virtual bool OnBytes(const uint8_t* data, size_t size) = 0;
    virtual void OnConnectionEvent(int code, const std::string& peer) = 0;

    bool Closing() const { return closing_.load(); }

private:
    // One read of what arrived, as many bytes as there are: one system call
    // serves many small packets.
    bool OnReadable(uint8_t* scratch, size_t capacity) override;
    void OnWritable() override;
    // One send that never waits: the bytes sent, 0 when none fit, -1 on error.
    static ssize_t SendNow(int fd, const uint8_t* data, size_t count);
    // 1 when nothing is left unsent (any more), 0 while some is, -1 on error.
    int SendUnsent(int fd);

    std::atomic<int> socket_{-1};
    std::atomic<bool> closing_{false};
    std::atomic<bool> connecting_{false};
    std::atomic<int> connect_error_{0};
    std::function<void()> connect_ended_;
    ReadLoop& loop_;
    uint64_t watch_ = 0; // the read loop's id, 0 while not watched
    std::string peer_;
    // The tail of a packet that the send buffer had no room for.
    std::vector<uint8_t> unsent_;
    int lastError_ = 0;
    int deadPeerMs_ = kDeadPeerMs;
};

/*
 * Plays the server side of the game protocol on a loopback socket, so that a test can script
 * replies and inspect what the client sent. One thread accepts a client, reads its handshake and
 * then its requests until the connection ends, and only then accepts the next. Each message is
 * recorded before its script runs, and scripts run on that same thread, so a slow script delays
 * further reading. Tests call in from other threads; the mutex guards the records, the scripts and
 * the current descriptor.
 */
#include "ScriptedGamePeer.h"

#include "../support/LoopbackListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

ScriptedGamePeer::ScriptedGamePeer()
{
    listener_ = ListenOnLoopback(4, port_);
    if (listener_ < 0)
        throw std::runtime_error("the test game server cannot listen on loopback");
    // Started last, because the thread polls the listener at once.
    thread_ = std::thread([this] { Run(); });
}

ScriptedGamePeer::~ScriptedGamePeer()
{
    stop_ = true;
    // The thread must be gone before the listener closes, since it still polls that descriptor.
    // When idle it notices the stop within about 20 ms, the poll timeout.
    thread_.join();
    close(listener_);
}

void ScriptedGamePeer::OnHandshake(HandshakeScript script)
{
    std::lock_guard lock(mutex_);
    onHandshake_ = std::move(script);
}

void ScriptedGamePeer::OnRequest(RequestScript script)
{
    std::lock_guard lock(mutex_);
    onRequest_ = std::move(script);
}

void ScriptedGamePeer::Run()
{
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            connection_ = fd;
            ++connections_;
        }
        Serve(fd);
        // Forgetting and closing the descriptor under one lock keeps SendRaw and DropConnection
        // from using a number the system may already have given to another socket.
        std::lock_guard lock(mutex_);
        if (connection_ == fd)
            connection_ = -1;
        close(fd);
        changed_.notify_all();
    }
}

// Gathers exactly n bytes across however many partial reads it takes. False means a stop, an error
// or the client closing, even if some bytes had arrived; n of zero succeeds at once.
bool ScriptedGamePeer::ReadExact(int fd, uint8_t* buffer, size_t n)
{
    size_t got = 0;
    while (got < n) {
        if (stop_)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, 20);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const ssize_t r = recv(fd, buffer + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

void ScriptedGamePeer::Serve(int fd)
{
    uint8_t count[2];
    if (!ReadExact(fd, count, 2))
        return;
    // The length prefix is big-endian: bytes 1 and 4 announce 260 bytes of text.
    std::string text(static_cast<size_t>(count[0] << 8 | count[1]), '\0');
    if (!ReadExact(fd, reinterpret_cast<uint8_t*>(text.data()), text.size()))
        return;
    HandshakeScript onHandshake;
    {
        std::lock_guard lock(mutex_);
        handshakes_.push_back(text);
        // The script is copied under the lock but called outside it, because it may call Send,
        // which takes the same mutex.
        onHandshake = onHandshake_;
        changed_.notify_all();
    }
    if (onHandshake)
        onHandshake(*this, text);
    for (;;) {
        uint8_t header[8];
        if (!ReadExact(fd, header, sizeof header))
            return;
        const int length = header[0] << 8 | header[1];
        Request request{0, header[2] << 8 | header[3], std::string(static_cast<size_t>(length - 6), '\0')};
        if (length < 6 || !ReadExact(fd, reinterpret_cast<uint8_t*>(request.body.data()), request.body.size()))
            return;
        RequestScript onRequest;
        {
            std::lock_guard lock(mutex_);
            // Clients are served one at a time, so the count of accepted connections also
            // identifies the one this request came on.
            request.connection = connections_;
            requests_.push_back(request);
            onRequest = onRequest_;
            changed_.notify_all();
        }
        if (onRequest)
            onRequest(*this, request);
    }
}

void ScriptedGamePeer::Send(int command, const google::protobuf::MessageLite& message)
{
    SendRaw(command, message.SerializeAsString());
}

void ScriptedGamePeer::SendEmpty(int command)
{
    SendRaw(command, std::string());
}

void ScriptedGamePeer::SendRaw(int command, const std::string& body)
{
    std::string packet(8, '\0');
    // The length field counts the body and the six header bytes after itself. A body of 300 bytes
    // gives 306, sent as 1 and 50, in a packet of 308 bytes. The field has 16 bits, so a body may
    // be at most 65529 bytes.
    const size_t length = body.size() + 6;
    packet[0] = static_cast<char>(length >> 8);
    packet[1] = static_cast<char>(length & 0xff);
    packet[2] = static_cast<char>(command >> 8);
    packet[3] = static_cast<char>(command & 0xff);
    packet += body;
    std::lock_guard lock(mutex_);
    // Without a client the packet is dropped silently. MSG_NOSIGNAL keeps a client that has
    // already hung up from killing the test process with SIGPIPE.
    if (connection_ >= 0)
        (void)send(connection_, packet.data(), packet.size(), MSG_NOSIGNAL);
}

void ScriptedGamePeer::DropConnection()
{
    std::lock_guard lock(mutex_);
    // Only shuts the socket down: the serving thread then reads an end of stream, leaves Serve and
    // closes the descriptor itself.
    if (connection_ >= 0)
        shutdown(connection_, SHUT_RDWR);
}

std::vector<std::string> ScriptedGamePeer::Handshakes() const
{
    std::lock_guard lock(mutex_);
    return handshakes_;
}

std::vector<ScriptedGamePeer::Request> ScriptedGamePeer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<ScriptedGamePeer::Request> ScriptedGamePeer::RequestsOf(int command) const
{
    std::vector<Request> found;
    for (const Request& request : Requests()) {
        if (request.command == command)
            found.push_back(request);
    }
    return found;
}

bool ScriptedGamePeer::WaitUntil(const std::function<bool(const ScriptedGamePeer&)>& condition,
                                 std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition runs without the mutex because it usually calls Handshakes or Requests, which
    // lock it. A notification can therefore slip by between check and wait; the 5 ms timeout
    // bounds that delay.
    while (!condition(*this)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

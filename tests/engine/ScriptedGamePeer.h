#pragma once
// A game server for the engine tests, on a loopback port: takes the
// handshake, records every request and answers through a script. One
// connection at a time, as the engine opens them; stops by itself with the
// test.

#include <google/protobuf/message_lite.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedGamePeer {
public:
    struct Request {
        int connection; // counted from 1
        int command;
        std::string body;
    };
    // Called on the peer's thread for each handshake text and request.
    using HandshakeScript = std::function<void(ScriptedGamePeer&, const std::string& text)>;
    using RequestScript = std::function<void(ScriptedGamePeer&, const Request&)>;

    ScriptedGamePeer();
    ~ScriptedGamePeer();
    ScriptedGamePeer(const ScriptedGamePeer&) = delete;
    ScriptedGamePeer& operator=(const ScriptedGamePeer&) = delete;

    void OnHandshake(HandshakeScript script);
    void OnRequest(RequestScript script);

    uint16_t Port() const { return port_; }
    // Sends one server message on the open connection.
    void Send(int command, const google::protobuf::MessageLite& message);
    void SendEmpty(int command);
    // Drops the open connection as a failing server would.
    void DropConnection();

    std::vector<std::string> Handshakes() const;
    std::vector<Request> Requests() const;
    std::vector<Request> RequestsOf(int command) const;
    // Waits (real time) until the condition on the peer holds.
    bool WaitUntil(const std::function<bool(const ScriptedGamePeer&)>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    void Run();
    void Serve(int fd);
    bool ReadExact(int fd, uint8_t* buffer, size_t n);
    void SendRaw(int command, const std::string& body);

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connection_ = -1;
    int connections_ = 0;
    std::vector<std::string> handshakes_;
    std::vector<Request> requests_;
    HandshakeScript onHandshake_;
    RequestScript onRequest_;
};

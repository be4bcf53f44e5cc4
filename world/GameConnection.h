#pragma once
// One client connection of the game server: the handshake, the framing of
// the packets both ways, the strict checks on what the client sends, and
// the faults a test switched on for the account.

#include <asio.hpp>

#include "world/Faults.h"
#include "world/Figures.h"
#include "world/WorldGame.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace world {

using LogSink = std::function<void(const std::string&)>;

class GameConnection;

// What connections share with the server that accepted them.
struct ServerParts {
    WorldGame& game;
    Figures& figures;
    FaultSwitches& faults;
    LogSink log;
    // Called once a handshake names an account, and when its connection ends.
    std::function<void(uint32_t, const std::shared_ptr<GameConnection>&)> attach;
    std::function<void(uint32_t, const GameConnection*)> detach;
};

// Packet framing: a 16-bit big-endian length (6 + body), a 16-bit command,
// four reserved zero bytes, the body.
std::string Frame(int command, const std::string& body);

class GameConnection : public std::enable_shared_from_this<GameConnection> {
public:
    GameConnection(asio::ip::tcp::socket socket, ServerParts& parts);

    void Start();
    // Sends a message; callable from any thread.
    void Push(Outgoing message);
    // Ends the connection; callable from any thread.
    void Close();

private:
    void ReadHandshakeLength();
    void ReadHandshakeText(size_t n);
    void Authenticate(const std::string& line);
    void ReadHeader();
    void ReadBody(int command, size_t n);
    void Dispatch(int command);
    void Violation(uint32_t uin, const std::string& what);
    void Enqueue(const Outgoing& message);
    void WriteNext();
    void Shut();

    asio::ip::tcp::socket socket_;
    ServerParts& parts_;
    unsigned char head_[8] = {};
    std::string body_;
    std::deque<std::string> out_;
    bool writing_ = false;
    bool closeWhenWritten_ = false;
    bool closed_ = false;
    // Tells the faults of one connection apart from those of the next.
    const uint64_t id_;
    uint32_t uin_ = 0;
    int sent_ = 0;
};

} // namespace world

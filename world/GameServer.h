#pragma once
// The game server: accepts clients on a loopback port, runs their
// connections on a few threads, and delivers what the game tells
// online accounts between requests (arriving customers, new tycoons).

#include "world/GameConnection.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace world {

class GameServer {
public:
    GameServer(WorldGame& game, Figures& figures, FaultSwitches& faults, LogSink log = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on 127.0.0.1 (port 0 picks a free one). 0 on success, -1 when
    // the port cannot be bound or the server runs already. A stopped server
    // starts again, as a restarted one would, on the same port if asked.
    // threads 0: one per CPU the process may use.
    int Start(uint16_t port, int threads);
    uint16_t Port() const { return port_; }
    // Ends like a server process: no more listening, and every client sees
    // its connection close.
    void Stop();
    // Ends the connection of an account, as a server going away would.
    void Disconnect(uint32_t uin);

private:
    void Accept();
    void ScheduleTick();
    void Attach(uint32_t uin, const std::shared_ptr<GameConnection>& connection);
    void Detach(uint32_t uin, const GameConnection* connection);
    std::shared_ptr<GameConnection> ConnectionOf(uint32_t uin);

    // Made anew by every start: destroying it ends every connection.
    struct Loop {
        asio::io_context io;
        asio::ip::tcp::acceptor acceptor{io};
        asio::steady_timer tick{io};
    };
    std::unique_ptr<Loop> loop_;
    ServerParts parts_;
    std::vector<std::thread> threads_;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::map<uint32_t, std::weak_ptr<GameConnection>> connections_;
};

} // namespace world

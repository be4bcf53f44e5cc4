#pragma once
// An HTTP server of the world on 127.0.0.1 and a port the system chooses,
// served by its own thread until the owner stops or destroys it.

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Routes are added here before Start.
    httplib::Server& Routes() { return *server_; }

    // Binds and starts serving; 0 on success, -1 when no port could be bound.
    int Start();
    // The bound port; 0 before Start.
    int Port() const { return port_; }
    void Stop();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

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

    // Binds and starts serving on port (0: one the system chooses); 0 on
    // success, -1 when the port could not be bound.
    int Start(int port = 0);
    // Handlers that hold their thread on purpose (a delayed answer) need
    // this many more threads to keep up; before Start.
    void AddThreads(int extra) { extra_threads_ = extra; }
    // The bound port; 0 before Start.
    int Port() const { return port_; }
    void Stop();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    int extra_threads_ = 0;
    // The listening socket, once bound.
    int socket_ = -1;
};

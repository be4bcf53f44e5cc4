#include "world/web/LoopbackHttpServer.h"

#include "base/UsableCpus.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// As many as the library's own choice would keep, but counted from the
// CPUs this process may use rather than every CPU of the host; never under
// eight, so that a few requests held open on purpose (a trickle, a hang)
// leave room for the rest.
constexpr int kLeastThreads = 8;

size_t ServerThreads()
{
    return static_cast<size_t>(std::max(kLeastThreads, UsableCpus() - 1));
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() : server_(std::make_unique<httplib::Server>())
{
    server_->new_task_queue = [this] {
        return new httplib::ThreadPool(ServerThreads() + static_cast<size_t>(extra_threads_));
    };
    server_->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        socket_ = sock;
    });
    // A handler that throws must not take the world down; the client sees a 500.
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
    });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
}

int LoopbackHttpServer::Start(int port)
{
    if (thread_.joinable())
        return 0;
    if (port == 0)
        port_ = server_->bind_to_any_port("127.0.0.1");
    else
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : 0;
    if (port_ <= 0) {
        port_ = 0;
        return -1;
    }
    // The library listens with a backlog of 5: a burst of connections past
    // it waits out the SYN retransmissions (a second, three, seven...), as
    // from no real service. Listening again only raises the bound.
    ::listen(socket_, SOMAXCONN);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, ended] {
        server_->listen_after_bind();
        ended->store(true);
    });
    // Stop may only be called once the loop runs, or it would miss it.
    while (!server_->is_running() && !ended->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_->is_running() ? 0 : -1;
}

void LoopbackHttpServer::Stop()
{
    if (!thread_.joinable())
        return;
    server_->stop();
    thread_.join();
}

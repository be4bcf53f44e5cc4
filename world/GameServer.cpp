/*
 * Accept and ScheduleTick each start an asynchronous wait and renew it from its own handler, on an
 * io_context that several threads run. Connections report logins and endings through the callbacks
 * in parts_, which keep the table of accounts under mutex_. The table holds weak pointers, so it
 * never keeps a connection alive.
 */
#include "world/GameServer.h"

#include "base/UsableCpus.h"

namespace world {
namespace {

// Real time between two looks at the game's timers; the game itself reads
// its own clock, so a sped-up clock makes customers come sooner.
constexpr auto kTickInterval = std::chrono::milliseconds(20);

} // namespace

GameServer::GameServer(WorldGame& game, Figures& figures, FaultSwitches& faults, LogSink log)
    : parts_{game, figures, faults, std::move(log),
             [this](uint32_t uin, const std::shared_ptr<GameConnection>& c) { Attach(uin, c); },
             [this](uint32_t uin, const GameConnection* c) { Detach(uin, c); }}
{
}

GameServer::~GameServer()
{
    Stop();
}

int GameServer::Start(uint16_t port, int threads)
{
    if (loop_)
        return -1;
    // The loop stays local until the port listens, so a failed Start leaves loop_ null and can be
    // tried again.
    auto loop = std::make_unique<Loop>();
    std::error_code ec;
    const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    asio::ip::tcp::acceptor& acceptor = loop->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return -1;
    port_ = acceptor.local_endpoint().port();
    loop_ = std::move(loop);
    // Both waits must be pending before the threads start, because run() returns at once when
    // there is no work.
    Accept();
    ScheduleTick();
    const int count = threads > 0 ? threads : UsableCpus();
    for (int i = 0; i < count; ++i)
        threads_.emplace_back([this] { loop_->io.run(); });
    return 0;
}

void GameServer::Stop()
{
    if (!loop_)
        return;
    loop_->io.stop();
    // All threads must be out of run() before the loop they use is destroyed.
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
    // The connections live in the loop's pending handlers: they close with it.
    loop_.reset();
    // Connections destroyed with the loop do not pass through Shut and so never detach; their
    // accounts are marked offline here instead.
    std::lock_guard lock(mutex_);
    for (const auto& [uin, connection] : connections_)
        parts_.game.SetOnline(uin, false);
    connections_.clear();
}

void GameServer::Accept()
{
    // Each socket gets a strand of its own, so the handlers of one connection never overlap while
    // different connections run in parallel.
    loop_->acceptor.async_accept(asio::make_strand(loop_->io), [this](std::error_code ec, asio::ip::tcp::socket socket) {
        if (!loop_->acceptor.is_open())
            return;
        if (!ec)
            std::make_shared<GameConnection>(std::move(socket), parts_)->Start();
        Accept();
    });
}

void GameServer::ScheduleTick()
{
    loop_->tick.expires_after(kTickInterval);
    loop_->tick.async_wait([this](std::error_code ec) {
        if (ec)
            return;
        // A message for an account without a live connection is dropped. The timer is set again
        // only after delivery, so two ticks never overlap.
        for (auto& [uin, message] : parts_.game.Tick())
            if (auto c = ConnectionOf(uin))
                c->Push(std::move(message));
        ScheduleTick();
    });
}

void GameServer::Attach(uint32_t uin, const std::shared_ptr<GameConnection>& connection)
{
    std::shared_ptr<GameConnection> previous;
    {
        std::lock_guard lock(mutex_);
        // For a first login the index operator makes an empty entry, and lock() gives null.
        previous = connections_[uin].lock();
        connections_[uin] = connection;
    }
    // One connection per account: a new login ends the old one.
    if (previous)
        previous->Close();
}

void GameServer::Detach(uint32_t uin, const GameConnection* connection)
{
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(uin);
    if (it == connections_.end())
        return;
    const auto current = it->second.lock();
    // A replaced connection may detach late; the account then belongs to the newer one and must
    // stay online.
    if (current && current.get() != connection)
        return;
    connections_.erase(it);
    parts_.game.SetOnline(uin, false);
}

std::shared_ptr<GameConnection> GameServer::ConnectionOf(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(uin);
    // The shared pointer keeps the connection alive for the caller after the mutex is released.
    return it == connections_.end() ? nullptr : it->second.lock();
}

void GameServer::Disconnect(uint32_t uin)
{
    if (auto c = ConnectionOf(uin))
        c->Close();
}

} // namespace world

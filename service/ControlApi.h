#pragma once
// The control API on HTTP: the accounts, their commands, logs, history,
// settings and remote login under /api/, the Prometheus metrics at
// /metrics (all with the bearer token), and the dashboard's files at /.
// Requests are served on the server's threads; whatever touches the
// accounts runs on the service thread through the queue.

#include "service/ApiGuard.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

class AccountsText;
class ServiceAccounts;
class ServiceQueue;

class ControlApi {
public:
    // Bodies above this are refused (413).
    static constexpr size_t kMaxBody = 64 * 1024;

    ControlApi(ServiceQueue& queue, ServiceAccounts& accounts);
    ~ControlApi();

    // Reads or makes the token in the working folder, listens on host:port
    // (port 0: a free one) and writes the address to control.url. 0, or -1
    // with error.
    int Start(const std::string& host, int port, std::string& error);
    void Stop();
    int Port() const { return port_; }

private:
    void Routes();
    // Runs answer on the service thread; 503 when the service is ending.
    void OnService(httplib::Response& res, const std::function<void()>& answer);

    ServiceQueue& queue_;
    ServiceAccounts& accounts_;
    std::unique_ptr<ApiGuard> guard_;
    std::unique_ptr<AccountsText> accountsText_; // used on the service thread
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
    int port_ = 0;
};

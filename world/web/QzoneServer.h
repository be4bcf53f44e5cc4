#pragma once
// The Qzone services of the world on one loopback port: the application
// frame that turns a login into application keys, the game's application
// page that turns those keys into the game's login values, and the
// keep-alive. The frame and the keep-alive answer only the account cookies
// and g_tk of a logged-in account; faults are counted per account.

#include "world/web/LoopbackHttpServer.h"

#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

class ISessionIssuer;
class WebSessions;

class QzoneServer {
public:
    QzoneServer(WebSessions& sessions, ISessionIssuer& issuer);

    int Start();
    int Port() const { return http_.Port(); }

private:
    void AppFrame(const httplib::Request& req, httplib::Response& res);
    void GamePage(const httplib::Request& req, httplib::Response& res);
    void KeepAlive(const httplib::Request& req, httplib::Response& res);
    // The logged-in account that the cookies and g_tk name; 0 after counting
    // the fault when they name none.
    uint32_t Authenticate(const httplib::Request& req, const char* service);

    WebSessions& sessions_;
    ISessionIssuer& issuer_;
    LoopbackHttpServer http_; // last: stops before the rest goes
};

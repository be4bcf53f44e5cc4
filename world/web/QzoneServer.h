#pragma once
// The Qzone services of the world on one loopback port: the application
// frame that turns a login into application keys, the game's application
// page that turns those keys into the game's login values, and the
// keep-alive. The frame and the keep-alive answer only the account cookies
// and g_tk of a logged-in account; faults are counted per account.

#include "world/web/AccountSwitches.h"
#include "world/web/LoopbackHttpServer.h"

#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

class ISessionIssuer;
class WebSessions;

// Ways the services turn one account away, switched on by a test to see
// how the program copes.
struct QzoneFaults {
    // The frame answers with this ret and no keys (0: it hands out keys).
    int frameRet = 0;
    // The game page opens without flashvars, so it carries no session.
    bool pageWithoutFlashvars = false;
    // The frame's answer comes one byte a second, as from a peer at the end
    // of a failing line.
    bool trickle = false;
};

class QzoneServer {
public:
    QzoneServer(WebSessions& sessions, ISessionIssuer& issuer);

    // On port, or on a free one for 0.
    int Start(int port = 0);
    // Every answer waits this long first, as a distant service's would;
    // before Start.
    void SetAnswerDelay(int ms);
    int Port() const { return http_.Port(); }
    void SetFaults(uint32_t uin, const QzoneFaults& faults) { faults_.Set(uin, faults); }

private:
    void AppFrame(const httplib::Request& req, httplib::Response& res);
    void GamePage(const httplib::Request& req, httplib::Response& res);
    void KeepAlive(const httplib::Request& req, httplib::Response& res);
    // The logged-in account that the cookies and g_tk name; 0 after counting
    // the fault when they name none.
    uint32_t Authenticate(const httplib::Request& req, const char* service);

    WebSessions& sessions_;
    ISessionIssuer& issuer_;
    AccountSwitches<QzoneFaults> faults_;
    LoopbackHttpServer http_; // last: stops before the rest goes
};

#pragma once
// The QQ login servers of the world: the check, the captcha image and the
// login request, on one loopback port (the check, captcha and login hosts of
// the program's settings may all name it). Every request is checked against
// what the web login must send; faults are counted per account.

#include "world/web/LoopbackHttpServer.h"

#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

class WebAccounts;
class WebSessions;
struct WebAccount;

class LoginServer {
public:
    LoginServer(const WebAccounts& accounts, WebSessions& sessions);

    int Start();
    int Port() const { return http_.Port(); }

private:
    void Check(const httplib::Request& req, httplib::Response& res);
    void Captcha(const httplib::Request& req, httplib::Response& res);
    void Login(const httplib::Request& req, httplib::Response& res);
    // The ptuiCB answer to a login whose query is well formed.
    std::string Judge(const httplib::Request& req, httplib::Response& res);
    std::string Success(const httplib::Request& req, httplib::Response& res, const WebAccount& account);
    void Refuse(uint32_t uin, const std::string& fault, httplib::Response& res);

    const WebAccounts& accounts_;
    WebSessions& sessions_;
    LoopbackHttpServer http_; // last: stops before the rest goes
};

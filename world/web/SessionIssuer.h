#pragma once
// The game server's side of the game application page: the page hands out
// the (uid, secret) pair that the game server will accept in its handshake.

#include <cstdint>
#include <string>

class ISessionIssuer {
public:
    virtual ~ISessionIssuer() = default;
    // 0 with `uid` and `secret` set; non-zero when the account cannot play.
    // `secret` must not contain '&', '=' or '"': it travels in flashvars.
    virtual int IssueGameSession(uint32_t uin, std::string& uid, std::string& secret) = 0;
};

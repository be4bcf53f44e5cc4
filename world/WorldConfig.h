#pragma once
// The world's own configuration file, a small JSON object:
//   { "game_port": 0, "threads": 1, "speed": 1.0, "data": "xml", "friends_per_account": 0,
//     "accounts": [ { "uin": 10001, "uid": "...", "secret": "...", "name": "...",
//                     "level": 10, "gold": 100000, "stores": 3, "knows_every_tycoon": false,
//                     "skey": "..." } ],
//     "qzone": { "port": 0, "delay_ms": 0 } }
// Accounts without a secret are the world's own players: friends of
// everyone who never log in. Port 0 takes a free port. friends_per_account:
// each account's friends are the next that many accounts in number order
// (0: every other account), so that a large world can keep lists short.
// threads: the game server's, 1 or 2; 0 runs one per CPU the world may use.
// qzone: vendra-world also serves the Qzone services, on that port (0: a
// free one), each answer delayed by delay_ms as a distant service's would
// be. An account's skey is a login key those services take as if the
// account had logged in before the world started.

#include "world/WorldAccount.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {

struct ConfiguredAccount {
    AccountSeed seed;
    std::string secret;
    std::string skey;
};

struct QzoneSetting {
    bool on = false;
    uint16_t port = 0;
    int delayMs = 0;
};

struct WorldConfig {
    uint16_t gamePort = 0;
    int threads = 1;
    double speed = 1.0;
    std::string data = "xml";
    int friendsPerAccount = 0;
    std::vector<ConfiguredAccount> accounts;
    QzoneSetting qzone;
};

// 0, or -1 with a reason in *error; *out is only changed on success.
int ParseWorldConfig(const std::string& text, WorldConfig* out, std::string* error);
int LoadWorldConfig(const std::string& path, WorldConfig* out, std::string* error);

} // namespace world

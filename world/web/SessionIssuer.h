#pragma once
// The game server's side of the game application page: the page hands out
// the (uid, secret) pair that the game server will accept in its handshake.

#include <cstdint>
#include <string>
#include <vector>

// What the game page shows of an account's game, as plain texts and numbers.
struct StorePageShelf {
    std::string kind;
    std::string goods; // empty for an empty shelf
    int count = 0;
};

struct StorePageStore {
    std::string name;
    std::vector<StorePageShelf> shelves;
    int customersWaiting = 0;
    bool tycoonWaiting = false;
};

struct StorePage {
    std::string name;
    int level = 0;
    int gold = 0;
    std::vector<StorePageStore> stores;
};

class ISessionIssuer {
public:
    virtual ~ISessionIssuer() = default;
    // 0 with `uid` and `secret` set; non-zero when the account cannot play.
    // `secret` must not contain '&', '=' or '"': it travels in flashvars.
    virtual int IssueGameSession(uint32_t uin, std::string& uid, std::string& secret) = 0;
    // 0 with `page` filled from the account's game as it is now; non-zero
    // when there is no game to show (an issuer of sessions only).
    virtual int DescribeStores(uint32_t uin, StorePage& page)
    {
        (void)uin;
        (void)page;
        return -1;
    }
};

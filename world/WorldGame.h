#pragma once
// The world's game: every account and the answers to their requests. One
// lock guards it all, so that connections on any thread see one game.

#include "base/Clock.h"
#include "world/Figures.h"
#include "world/StoreRules.h"
#include "world/WorldAccount.h"
#include "world/WorldCatalog.h"
#include "world/WorldMessages.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace world {

// Results of WorldGame::Handle beside 0.
constexpr int kBadBody = -1;
constexpr int kNotServed = -2;

class WorldGame {
public:
    WorldGame(WorldCatalog catalog, IClock& clock, Figures& figures);

    // An account; it can log in once a session is registered for it. The
    // others without a session are the world's own players, everyone's friends.
    void AddAccount(const AccountSeed& seed);
    // Issues the handshake values of an account. False for an unknown account.
    bool RegisterSession(uint32_t uin, const std::string& uid, const std::string& secret);
    // The account whose session the handshake names: its uin, or 0 when the
    // uid is unknown. *secretOk tells whether the secret matched.
    uint32_t Authenticate(const std::string& uid, const std::string& secret, bool* secretOk) const;
    void SetOnline(uint32_t uin, bool online);
    // Each account's friends: the next `count` accounts in number order,
    // wrapping around (0: every other account).
    void SetFriendsPerAccount(int count) { friendsPerAccount_ = count; }

    // Answers one request: 0, kBadBody or kNotServed.
    int Handle(uint32_t uin, int command, const std::string& body, Replies& out);
    // Lets customers arrive and tycoons refresh: what online accounts are told.
    std::vector<std::pair<uint32_t, Outgoing>> Tick();

    // Never changes after construction, so any thread may read it.
    const WorldCatalog& Catalog() const { return catalog_; }
    // A copy of an account, for tests and figures.
    std::optional<WorldAccount> Account(uint32_t uin) const;
    // Changes an account under the game's lock (tests set up situations with it).
    void Edit(uint32_t uin, const std::function<void(WorldAccount&)>& change);

private:
    using Handler = int (WorldGame::*)(WorldAccount&, const std::string&, Replies&);
    static const std::map<int, Handler>& Handlers();

    void NewDay(WorldAccount& a, int64_t nowMs);
    std::vector<const WorldAccount*> FriendsOf(const WorldAccount& a) const;
    int Init(WorldAccount& a, const std::string& body, Replies& out);
    int MapDetail(WorldAccount& a, const std::string& body, Replies& out);
    int Heartbeat(WorldAccount& a, const std::string& body, Replies& out);
    int SelectMap(WorldAccount& a, const std::string& body, Replies& out);
    int Visit(WorldAccount& a, const std::string& body, Replies& out);
    int Help(WorldAccount& a, const std::string& body, Replies& out);
    int PopUp(WorldAccount& a, const std::string& body, Replies& out);
    int IdleBossReward(WorldAccount& a, const std::string& body, Replies& out);
    template <class Request, void (StoreRules::*Rule)(const Request&, Replies&)>
    int StoreRule(WorldAccount& a, const std::string& body, Replies& out);

    void StoreView(WorldAccount& a, Replies& out);
    StoreRules Rules(WorldAccount& a);
    WorldAccount* ByUid(const std::string& uid);
    void IndexUid(uint32_t uin, const std::string& previous, const std::string& uid);
    // The world stands for a server on another machine, whose time does not
    // step with the wall of the machine it shares a clock with here: its
    // wall is the one of its start, carried on by the monotonic reading.
    int64_t ServerNowMs() const;

    const WorldCatalog catalog_;
    IClock& clock_;
    Figures& figures_;
    mutable std::mutex mutex_;
    std::map<uint32_t, WorldAccount> accounts_;
    // Each account's uin by its uid: a visit names its host by uid, and a
    // walk through every account for each of them held the game's lock
    // for too long in a large world.
    std::unordered_map<std::string, uint32_t> uinOfUid_;
    int friendsPerAccount_ = 0;
    std::map<std::string, std::pair<uint32_t, std::string>> sessions_;
    std::map<uint32_t, bool> online_;
    int nextGroupId_ = 0;
    const int64_t wallAtSteadyZero_;
    int64_t nowMs_ = 0;
};

} // namespace world

#pragma once
// An account's game as the server's messages describe it, for one
// connection: the last copy of each state-bearing message and the item-wise
// messages merged into ordered maps. Only the engine thread touches it, but
// the stores seen (scenes), which the store page reads on the UI thread and
// which the engine keeps across connections.

#include "model/FriendList.h"

#include <MsePacket.pb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The last MseMapInfo seen of each store, by scene index, behind a lock of
// its own so that the store page may read it while the engine writes.
class SceneStore {
public:
    void Store(int index, const MseMapInfo& scene);
    // A copy of the stored store, or nothing when it was not seen.
    std::optional<MseMapInfo> Find(int index) const;
    bool Contains(int index) const;
    size_t Size() const;

private:
    mutable std::mutex lock_;
    std::map<int, MseMapInfo> scenes_;
};

struct GameState {
    MsePlayerInfo player;
    MseMapInfo scene;
    std::shared_ptr<SceneStore> scenes = std::make_shared<SceneStore>();
    MseActivetyGuest tycoons;
    MseAddGuests customers;
    MsePriceList prices;
    MsePathFind paths;
    std::map<int32_t, BagItem> bag;
    FriendList friends;
    std::set<int32_t> needed_goods;
    std::string own_uid;
    // The store the account is in, by scene index; -1 before the first.
    int scene_index = -1;
    // Which of the messages above this connection has received: the round
    // starts on the store once the first five have come, a tycoon's welcome
    // goes on once the tycoons have.
    bool have_player = false;
    bool have_bag = false;
    bool have_scene = false;
    bool have_prices = false;
    bool have_unlock = false;
    bool have_tycoons = false;

    // The player, the store, the bag, the prices and the unlocks received.
    bool ReceivedInitialInfo() const
    {
        return have_player && have_scene && have_bag && have_prices && have_unlock;
    }

    // The first map item of the current store with this id, or nullptr.
    ItemOnMap* FindShelf(const std::string& id);
};

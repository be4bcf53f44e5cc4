/*
 * Keeps a copy of each store's scene behind a mutex, held for the whole of each SceneStore method,
 * and searches the current scene's items without a lock.
 */
#include "model/GameState.h"

#include <algorithm>

void SceneStore::Store(int index, const MseMapInfo& scene)
{
    std::lock_guard<std::mutex> guard(lock_);
    scenes_[index] = scene;
}

std::optional<MseMapInfo> SceneStore::Find(int index) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = scenes_.find(index);
    if (it == scenes_.end())
        return std::nullopt;
    // The copy is made before the guard lets go, so a later Store cannot change what the caller
    // holds.
    return it->second;
}

bool SceneStore::Contains(int index) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return scenes_.count(index) != 0;
}

size_t SceneStore::Size() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return scenes_.size();
}

ItemOnMap* GameState::FindShelf(const std::string& id)
{
    for (ItemOnMap& item : *scene.mutable_items()) {
        if (item.id() == id)
            return &item;
    }
    return nullptr;
}

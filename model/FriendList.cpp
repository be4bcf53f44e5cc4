/*
 * Keeps one friend list sorted by falling level while it arrives in pieces. Ordered first reduces
 * a piece to one record per uid in display order; Merge then runs through the old list and the
 * piece side by side, dropping old records that the piece replaces. Find searches linearly,
 * because the list is ordered by level before uid.
 */
#include "model/FriendList.h"

#include <MsePacket.pb.h>

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace {

bool ShownBefore(const FriendEntry& a, const FriendEntry& b)
{
    return a.level != b.level ? a.level > b.level : a.uid < b.uid;
}

// The piece's records in display order, one per uid (the last one sent).
std::vector<FriendEntry> Ordered(const FriendList::Piece& piece)
{
    std::vector<FriendEntry> entries;
    entries.reserve(static_cast<size_t>(piece.size()));
    for (const FriendInfoLite& info : piece)
        entries.push_back({info.uid(), info.nickname(), info.level(), info.exp()});
    // Stability matters here: equal uids keep the order they were sent in, which the backward walk
    // relies on. If uid a is sent at level 3 and then at level 5, the level 5 record survives.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FriendEntry& a, const FriendEntry& b) { return a.uid < b.uid; });
    // Of equal uids the last stays: walk backwards keeping the first seen.
    std::vector<FriendEntry> unique;
    unique.reserve(entries.size());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (unique.empty() || unique.back().uid != it->uid)
            unique.push_back(std::move(*it));
    }
    std::sort(unique.begin(), unique.end(), ShownBefore);
    return unique;
}

} // namespace

void FriendList::Merge(const Piece& piece)
{
    std::vector<FriendEntry> added = Ordered(piece);
    // Copies: the entries' own strings move on below.
    std::unordered_set<std::string> replaced;
    replaced.reserve(added.size());
    for (const FriendEntry& entry : added)
        replaced.insert(entry.uid);
    std::vector<FriendEntry> merged;
    merged.reserve(ordered_.size() + added.size());
    auto kept = ordered_.begin();
    for (FriendEntry& entry : added) {
        // With a(9), b(5), c(2) held and b(7) arriving, a goes first, then the new b; the closing
        // loop skips the old b and moves c.
        for (; kept != ordered_.end() && ShownBefore(*kept, entry); ++kept) {
            if (replaced.count(kept->uid) == 0)
                merged.push_back(std::move(*kept));
        }
        merged.push_back(std::move(entry));
    }
    for (; kept != ordered_.end(); ++kept) {
        if (replaced.count(kept->uid) == 0)
            merged.push_back(std::move(*kept));
    }
    // Pointers obtained from Find before this point are no longer valid afterwards.
    ordered_ = std::move(merged);
}

const FriendEntry* FriendList::Find(const std::string& uid) const
{
    const auto found =
        std::find_if(ordered_.begin(), ordered_.end(), [&](const FriendEntry& entry) { return entry.uid == uid; });
    return found == ordered_.end() ? nullptr : &*found;
}

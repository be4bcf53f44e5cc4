#pragma once
// The account's friends as the friends page and the visits need them: uid,
// nickname, level and experience, kept in display order (highest level
// first, uid order between equal levels). A long list comes in several
// pieces; each piece is merged in without re-sorting or copying the rest.

#include <google/protobuf/repeated_ptr_field.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FriendInfoLite;

struct FriendEntry {
    std::string uid;
    std::string nickname; // UTF-8, as the server sent it
    uint32_t level = 0;
    int32_t exp = 0;
};

class FriendList {
public:
    using Piece = google::protobuf::RepeatedPtrField<FriendInfoLite>;

    // Friends already known are replaced by their new record, new ones are
    // added; within a piece the last record of a uid counts.
    void Merge(const Piece& piece);
    void Clear() { ordered_.clear(); }

    const std::vector<FriendEntry>& ByLevel() const { return ordered_; }
    const FriendEntry* Find(const std::string& uid) const;
    size_t Size() const { return ordered_.size(); }
    bool Empty() const { return ordered_.empty(); }

private:
    std::vector<FriendEntry> ordered_;
};

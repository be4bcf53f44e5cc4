// The friend list merged from the server's pieces: display order, records
// replaced by uid, the last record of a uid in a piece counting.

#include "model/FriendList.h"

#include <MsePacket.pb.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using Record = std::tuple<std::string, std::string, uint32_t>; // uid, nickname, level

// Keeps the order and any repeated uid of the records, so that Merge is the one to sort out
// duplicates.
MseFriendList Piece(const std::vector<Record>& records)
{
    MseFriendList piece;
    for (const auto& [uid, nickname, level] : records) {
        FriendInfoLite& entry = *piece.add_friendlist();
        entry.set_uid(uid);
        entry.set_nickname(nickname);
        entry.set_level(level);
    }
    return piece;
}

// Turns the list into tuples in display order, so one comparison covers order and fields together.
std::vector<Record> Shown(const FriendList& list)
{
    std::vector<Record> shown;
    for (const FriendEntry& entry : list.ByLevel())
        shown.emplace_back(entry.uid, entry.nickname, entry.level);
    return shown;
}

TEST(FriendList, PiecesMergeIntoLevelThenUidOrder)
{
    // Higher levels come first and equal levels go by rising uid, so u2 stands before u3 at level
    // 9. A replaced record moves to its new place: u2 drops from 9 to 1 and goes from first to
    // last. Of levels 5, 7 and 2 for one uid, 2 stays, as position decides and not the highest
    // level.
    const struct {
        const char* what;
        std::vector<std::vector<Record>> pieces;
        std::vector<Record> shown;
    } cases[] = {
        {"one piece",
         {{{"u1", "a", 5}, {"u3", "c", 9}, {"u2", "b", 9}, {"u4", "d", 1}}},
         {{"u2", "b", 9}, {"u3", "c", 9}, {"u1", "a", 5}, {"u4", "d", 1}}},
        {"a later piece replaces by uid and adds",
         {{{"u1", "a", 5}, {"u2", "b", 9}}, {{"u2", "b2", 1}, {"u0", "z", 5}}},
         {{"u0", "z", 5}, {"u1", "a", 5}, {"u2", "b2", 1}}},
        {"the last record of a uid in a piece counts",
         {{{"u1", "a", 5}, {"u1", "a2", 7}, {"u1", "a3", 2}}},
         {{"u1", "a3", 2}}},
        {"an empty piece changes nothing", {{{"u1", "a", 5}}, {}}, {{"u1", "a", 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FriendList list;
        // The message is a temporary that is gone after the statement, so the list must not refer
        // into it.
        for (const std::vector<Record>& records : c.pieces)
            list.Merge(Piece(records).friendlist());
        EXPECT_EQ(Shown(list), c.shown);
        // Counts uids, not records received: three records of u1 give a size of 1.
        EXPECT_EQ(list.Size(), c.shown.size());
    }
}

TEST(FriendList, FindsByUid)
{
    FriendList list;
    list.Merge(Piece({{"u1", "a", 5}, {"u2", "b", 9}}).friendlist());
    ASSERT_NE(list.Find("u1"), nullptr);
    EXPECT_EQ(list.Find("u1")->nickname, "a");
    EXPECT_EQ(list.Find("u9"), nullptr);
}

} // namespace

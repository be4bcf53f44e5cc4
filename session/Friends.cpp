// Store switching and friend visits: after the store work the round moves
// down the account's stores, then visits friends, highest level first.

#include "session/Friends.h"

#include "base/LogChannel.h"
#include "model/DisplayNames.h"
#include "model/GameState.h"
#include "session/RequestSink.h"

#include <MsePacket.pb.h>

namespace {

constexpr int64_t kStoreSwitchSpacingMs = 12'000;

} // namespace

int FriendsRule::SwitchStore(int32_t index)
{
    MceSelectMap request;
    request.set_id(context_.state.own_uid);
    // The server counts stores from 1.
    request.set_index(index + 1);
    if (context_.requests.SendRequest(request) != 0) {
        context_.log.Write("切换场景 编码失败！");
        return -1;
    }
    context_.log.Writef("正在切换到【%s】…", DisplayNames::StoreName(index).c_str());
    return 0;
}

bool FriendsRule::SwitchDue(int64_t nowMs)
{
    // Counted in milliseconds: whole seconds would let two switches come
    // as little as 11 s apart.
    if (nowMs - last_switch_ms_ < kStoreSwitchSpacingMs)
        return false;
    last_switch_ms_ = nowMs;
    return true;
}

// Friends are visited highest level first, in the order of the list built
// at the round's first visit; later rounds of the session keep it.
void FriendsRule::BuildVisitList()
{
    if (visit_list_built_)
        return;
    visit_list_.clear();
    for (const FriendEntry& friendInfo : context_.state.friends.ByLevel())
        visit_list_.push_back(friendInfo.uid);
    visit_cursor_ = 0;
    visit_list_built_ = true;
}

int FriendsRule::VisitNext()
{
    MceVist request;
    request.set_uid(visit_list_[visit_cursor_]);
    ++visit_cursor_;
    return context_.requests.SendRequest(request);
}

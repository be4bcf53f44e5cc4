// Store switching and friend visits: after the store work the round moves
// down the account's stores, then visits friends, highest level first.

#include "config/AccountSettings.h"
#include "model/DisplayNames.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"

#include <MsePacket.pb.h>

int GameSession::SwitchStore(int32_t index)
{
    MceSelectMap request;
    request.set_id(state.own_uid);
    // The server counts stores from 1.
    request.set_index(index + 1);
    if (SendRequest(request) != 0) {
        Log().Write("切换场景 编码失败！");
        return -1;
    }
    Log().Writef("正在切换到【%s】…", DisplayNames::StoreName(index).c_str());
    return 0;
}

void GameSession::StepBuildVisitList()
{
    if (rebuild_visit_list) {
        visit_list.clear();
        for (const FriendEntry& friendInfo : state.friends.ByLevel())
            visit_list.push_back(friendInfo.uid);
        visit_cursor = 0;
        rebuild_visit_list = 0;
    }
    round_step = kStepVisitFriend;
}

bool GameSession::VisitsDone() const
{
    return visit_cursor >= visit_list.size();
}

void GameSession::StepVisitFriend()
{
    if (Settings().check_auto_help == 0) {
        round_step = kStepRoundEnd;
        return;
    }
    if (VisitsDone()) {
        round_step = kStepVisitsDone;
        return;
    }
    MceVist request;
    request.set_uid(visit_list[visit_cursor]);
    ++visit_cursor;
    round_step = SendRequest(request) == 0 ? kStepAwaitSelectMap : kStepVisitsDone;
}

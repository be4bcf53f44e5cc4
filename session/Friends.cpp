// Store switching: after the store work the round moves down the account's
// stores (and then visits friends, highest level first).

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

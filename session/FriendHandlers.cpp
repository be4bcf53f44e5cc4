// Handlers of the friend list, friend visits and the help given there.

#include "model/DisplayNames.h"
#include "session/GameSession.h"
#include "session/RoundStep.h"
#include "session/HandlerSupport.h"

#include <MsePacket.pb.h>

#include <algorithm>

namespace {

constexpr int32_t kDailyHelpRewards = 10;

} // namespace

int GameSession::OnMseFriendList(const MseFriendList& list)
{
    state.friends.Merge(list.friendlist());
    Pages().ShowFriends(state.friends.ByLevel());
    return 0;
}

int GameSession::OnMseVisit(const MseVisit& visit)
{
    MceHelpFriendFake help;
    help.set_uid(visit.visiteduid());
    help.set_helptype(2);
    // The game gives at most its daily number of help rewards; a larger
    // count from the server must not become a flood of requests.
    const int32_t helps = std::min(visit.mapinfo().remainhelptimes(), kDailyHelpRewards);
    for (int32_t i = 0; i < helps; ++i)
        SendRequest(help);
    round_.GoTo(kStepVisitFriend);
    const FriendEntry* known = state.friends.Find(visit.visiteduid());
    const std::string& name = known != nullptr ? known->nickname : visit.visiteduid();
    Log().Write(Format("访问好友【%s】...", DisplayNames::DisplayText(name).c_str()));
    if (visit.gold() != 0 || visit.exp() != 0)
        Report(FriendVisited{visit.gold(), visit.exp()});
    return 0;
}

int GameSession::OnMseHelpFriendFake(const MseHelpFriendFake& help)
{
    if (!help.succ())
        return 0;
    Log().Write(Format("给好友帮忙,【金币 +%d】【顾客 +%d】", help.gold(), help.guestadd()));
    Report(FriendHelped{help.gold(), help.guestadd()});
    welcome_stats.gold = Wrap32(int64_t{welcome_stats.gold} + help.gold());
    if (help.showfulltips()) {
        // The day's help rewards are used up: no further visits this round.
        visit_cursor = visit_list.size();
        Log().Write("今日【10次】的顾客奖励已【领取完毕】！！");
    }
    return 0;
}

// Tycoon welcoming: pick the tycoon the account's star thresholds and
// preference allow and ask the server to bring it.

#include "session/Tycoon.h"

#include "base/LogChannel.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"
#include "model/GameState.h"
#include "session/HandlerSupport.h"
#include "session/RequestSink.h"

#include <MsePacket.pb.h>

#include <algorithm>
#include <climits>

namespace {

// As boss_shop this stands for the last store by count, not for index 6: with a totalmapsize of 4
// it selects store 3.
constexpr int kNewestStore = 6;

// The star threshold of a tycoon's kind and the boss_first value that
// prefers it (-1: never preferred).
struct TycoonKind {
    int32_t minStars;
    int32_t preferredWhen;
};

bool Within(int32_t id, int32_t first, int32_t last, int32_t extra)
{
    return (id >= first && id <= last) || id == extra;
}

// Each setting is raised by one, or by three for boss_qiu, to give the lowest slv accepted:
// boss_haide 2 demands slv 3. An id in no range gets INT32_MIN, which no slv falls below, so an
// unlisted tycoon passes the star test.
TycoonKind KindOf(int32_t id, const AccountSettings& s)
{
    if (Within(id, 10000002, 10000006, 10000025))
        return {s.boss_haide + 1, 2};
    if (Within(id, 10000007, 10000011, 10000026))
        return {s.boss_qiaoba + 1, 1};
    if (Within(id, 10000012, 10000016, 10000027))
        return {s.boss_maowang + 1, 0};
    if (Within(id, 10000021, 10000023, 10000028))
        return {s.boss_qiu + 3, -1};
    if (Within(id, 10000030, 10000035, 10000035))
        return {s.boss_duola + 1, -1};
    return {INT32_MIN, -1};
}

struct Candidate {
    int32_t id;
    int32_t pos;
    int32_t weight;
    bool preferred;
};

} // namespace

bool TycoonRule::TycoonStoreSelected() const
{
    const int32_t shop = context_.settings.boss_shop;
    const int32_t store = shop == kNewestStore ? Clamp32(int64_t{context_.state.scene.totalmapsize()} - 1) : shop;
    return context_.state.scene_index == store;
}

// A state of 0 means not yet welcomed. Stars and records are not looked at, so WelcomeTycoon may
// still find no candidate after a true here.
bool TycoonRule::HasUnwelcomedTycoon() const
{
    const auto& states = context_.state.tycoons.randgueststate();
    return std::find(states.begin(), states.end(), 0) != states.end();
}

int TycoonRule::WelcomeTycoon()
{
    const MseActivetyGuest& tycoons = context_.state.tycoons;
    if (tycoons.curcnt() <= 0)
        return -1;
    std::vector<Candidate> candidates;
    for (int i = 0; i < tycoons.randguest_size(); ++i) {
        const int32_t id = tycoons.randguest(i);
        const SpecialGuestRecord* record = context_.data.FindSpecialGuest(id);
        if (record == nullptr)
            continue;
        const TycoonKind kind = KindOf(id, context_.settings);
        if (record->slv < kind.minStars)
            continue;
        // The state list may be shorter than the id list; a tycoon without a state is passed over.
        if (i >= tycoons.randgueststate_size() || tycoons.randgueststate(i) != 0)
            continue;
        // The index in randguest is kept because sorting moves the candidates and the request must
        // name the server's position.
        candidates.push_back({id, i, record->weight, kind.preferredWhen == context_.settings.boss_first});
    }
    if (candidates.empty()) {
        context_.log.Write("没有符合迎接条件的大亨");
        return -1;
    }
    // The lowest weight wins and the preference only settles ties: weight 5 unpreferred goes
    // before weight 7 preferred. Full ties keep the server's order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.preferred && !b.preferred;
    });
    const Candidate& chosen = candidates.front();
    MceActivetyGuest request;
    request.set_guestindex(chosen.id);
    request.set_pos(chosen.pos);
    context_.requests.SendRequest(request);
    const SpecialGuestRecord& record = context_.data.SpecialGuest(chosen.id);
    context_.log.Writef("准备迎接【大亨】【%d星 %s】...", record.slv, record.nm.c_str());
    return 0;
}

// The model side of GameSession: the timed-event queue and the redraws
// that the handlers and the round share.

#include "session/GameSession.h"

#include "session/AccountPanel.h"
#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "model/CDataConfig.h"

#include <algorithm>

namespace {

bool Replaces(const TimedEvent& added, const TimedEvent& pending)
{
    if (added.type != pending.type)
        return false;
    switch (added.type) {
    case TimedEvent::kWorkerRested: return pending.text == added.text;
    case TimedEvent::kCustomersArrive: return pending.key == added.key;
    case TimedEvent::kTycoonRefresh: return true;
    default: return false;
    }
}

} // namespace

GameSession::GameSession(const SessionContext& context) : context_(context), log_(&context.panel) {}

int64_t GameSession::SteadySeconds() const
{
    return context_.clock.SteadySeconds();
}

int64_t GameSession::SteadyMs() const
{
    return context_.clock.SteadyMs();
}

bool GameSession::ReceivedInitialInfo() const
{
    return state.have_player && state.have_scene && state.have_bag && state.have_prices && state.have_unlock;
}

void GameSession::AddTimedEvent(int type, const std::string& text, int delay, int key)
{
    // Protocol times are 32-bit: the due time is truncated like them.
    const int64_t wall = context_.clock.NowSeconds();
    TimedEvent event{type, static_cast<int32_t>(wall + delay), text, key, SteadyMs() + int64_t{delay} * 1000};
    std::erase_if(events, [&event](const TimedEvent& pending) { return Replaces(event, pending); });
    // After every event due at the same time or earlier: a stable order.
    auto position = std::upper_bound(events.begin(), events.end(), event.due_steady_ms,
        [](int64_t due, const TimedEvent& pending) { return due < pending.due_steady_ms; });
    events.insert(position, std::move(event));
    RedrawEventPage();
}

void GameSession::StoreCurrentScene()
{
    state.scenes->Store(scene_index, state.scene);
}

void GameSession::RedrawStorePage()
{
    Pages().ShowScene(state.scene);
}

void GameSession::RedrawEventPage()
{
    Pages().ShowEvents(events);
}

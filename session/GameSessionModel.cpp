// The session's parts made whole, and the clocks and redraws that the
// handlers and the round share.

#include "session/GameSession.h"

#include "base/Clock.h"
#include "session/AccountPanel.h"

GameSession::GameSession(const SessionContext& context)
    : context_(context), log_(&context.panel), timed_(context.clock, context.pages),
      rules_{context.data, context.settings, context.game_clock, state_, log_, *this},
      welcoming_(rules_, timed_), restocking_(rules_), upgrading_(rules_), tycoons_(rules_), friends_(rules_)
{
}

int64_t GameSession::SteadySeconds() const
{
    return context_.clock.SteadySeconds();
}

int64_t GameSession::SteadyMs() const
{
    return context_.clock.SteadyMs();
}

void GameSession::StoreCurrentScene()
{
    state_.scenes->Store(state_.scene_index, state_.scene);
}

void GameSession::RedrawStorePage()
{
    Pages().ShowScene(state_.scene);
}

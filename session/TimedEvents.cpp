/*
 * Keeps the pending events in one vector sorted by steady-clock due time, so the next one is at
 * the front. Add drops what the new event supersedes, inserts it in order and redraws the page.
 * TakeDue gives out at most one event per call, so a caller empties the due part by calling until
 * nothing comes back.
 */
#include "session/TimedEvents.h"

#include "base/Clock.h"
#include "session/AccountPages.h"

#include <algorithm>

namespace {

// Types outside the switch replace nothing, so several kEndGroupBuying packets can wait side by
// side.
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

void TimedEvents::Add(int type, const std::string& text, int delay, int key)
{
    // Protocol times are 32-bit: the due time is truncated like them.
    const int64_t wall = clock_.NowSeconds();
    TimedEvent event{type, static_cast<int32_t>(wall + delay), text, key, clock_.SteadyMs() + int64_t{delay} * 1000};
    // Must precede the search below: erasing afterwards would invalidate the position found.
    std::erase_if(events_, [&event](const TimedEvent& pending) { return Replaces(event, pending); });
    // After every event due at the same time or earlier: a stable order.
    auto position = std::upper_bound(events_.begin(), events_.end(), event.due_steady_ms,
        [](int64_t due, const TimedEvent& pending) { return due < pending.due_steady_ms; });
    events_.insert(position, std::move(event));
    Redraw();
}

std::optional<TimedEvent> TimedEvents::TakeDue()
{
    if (events_.empty() || events_.front().due_steady_ms > clock_.SteadyMs())
        return std::nullopt;
    TimedEvent event = std::move(events_.front());
    events_.erase(events_.begin());
    return event;
}

void TimedEvents::Redraw() const
{
    pages_.ShowEvents(events_);
}

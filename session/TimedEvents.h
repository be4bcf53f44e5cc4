#pragma once
// The session's queue of timed events, ordered by when they are due and
// shown on the event page whenever it changes.

#include "model/TimedEvent.h"

#include <optional>
#include <string>
#include <vector>

class IAccountPages;
class IClock;

class TimedEvents {
public:
    TimedEvents(const IClock& clock, IAccountPages& pages) : clock_(clock), pages_(pages) {}

    // Queues an event due delay seconds from now. It replaces the pending
    // event of the same shelf (type 2), of the same store (type 3) or every
    // pending tycoon refresh (type 4).
    void Add(int type, const std::string& text, int delay, int key);
    // The first event whose time has come, taken off the queue.
    std::optional<TimedEvent> TakeDue();
    // Ascending due_steady_ms; equal times keep their insertion order.
    const std::vector<TimedEvent>& Pending() const { return events_; }
    void Redraw() const;

private:
    const IClock& clock_;
    IAccountPages& pages_;
    std::vector<TimedEvent> events_;
};

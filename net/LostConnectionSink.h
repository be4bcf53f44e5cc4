#pragma once
// Who hears that a game connection broke without its owner closing it: the
// account panel. Called on the thread that read the break.

class ILostConnectionSink {
public:
    virtual ~ILostConnectionSink() = default;

    virtual void OnConnectionLost() = 0;
    // Read loop, after bytes were queued (or dropped for the queue's bound):
    // an owner that does not look at every tick may want to look now. Kept
    // short: every connection's reads wait meanwhile.
    virtual void OnPacketsQueued() {}
};

#pragma once
// Who hears that a game connection broke without its owner closing it: the
// account panel. Called on the thread that read the break.

class ILostConnectionSink {
public:
    virtual ~ILostConnectionSink() = default;

    virtual void OnConnectionLost() = 0;
};

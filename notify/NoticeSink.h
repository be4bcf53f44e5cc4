#pragma once
// Where producers hand their notices: the notifier, or whatever stands in
// for it (a test's recorder). Any thread; never waits for a channel.

#include "notify/Notice.h"

class INoticeSink {
public:
    virtual ~INoticeSink() = default;
    virtual void Notify(Notice notice) = 0;
};

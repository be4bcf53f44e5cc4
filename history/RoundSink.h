#pragma once
// Where a finished round's record goes: the program's one HistoryWriter, or
// whatever a test records with.

#include "history/RoundRecord.h"

#include <string>

class IRoundSink {
public:
    virtual ~IRoundSink() = default;
    // Any thread; cheap enough for a scan strand.
    virtual void Add(const RoundRecord& record) = 0;
    // What the sink has to tell the user (a history that cannot be written)
    // and has not told yet; empty when nothing. Any thread: the first caller
    // gets it.
    virtual std::string TakeNews() { return {}; }
};

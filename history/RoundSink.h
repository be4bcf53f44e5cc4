#pragma once
// Where a finished round's record goes: the program's one HistoryWriter, or
// whatever a test records with.

#include "history/RoundRecord.h"

class IRoundSink {
public:
    virtual ~IRoundSink() = default;
    // Any thread; cheap enough for a scan strand.
    virtual void Add(const RoundRecord& record) = 0;
};

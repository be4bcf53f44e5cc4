/*
 * Maps the way a round ended to a fixed English name, with a fallback for values outside the enum.
 */
#include "history/RoundRecord.h"

std::string_view RoundEndName(RoundEnd end)
{
    switch (end) {
    case RoundEnd::Finished: return "finished";
    case RoundEnd::Stopped: return "stopped";
    case RoundEnd::ConnectionLost: return "connection lost";
    case RoundEnd::WaitTimeout: return "wait time-out";
    case RoundEnd::Error: return "error";
    }
    return "unknown";
}

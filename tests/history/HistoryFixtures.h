#pragma once
// Rounds for the history's tests: every number of a record distinct, so that
// a column written into its neighbour's place shows.

#include "history/RoundRecord.h"

#include <ctime>

inline RoundRecord SampleRound(uint32_t uin, int64_t endTime, int64_t seed, RoundEnd end = RoundEnd::Finished)
{
    RoundRecord record;
    record.uin = uin;
    record.startTime = endTime - 600;
    record.endTime = endTime;
    record.end = end;
    int64_t value = seed * 100;
    for (const auto& column : kRoundCounters) {
        record.*column.field = ++value;
    }
    for (const auto& column : kRoundState) {
        record.*column.field = ++value;
    }
    return record;
}

// Local noon of the day `daysAgo` before today: far from midnight, so that a
// round's day does not depend on the hour the test runs.
inline int64_t NoonDaysAgo(int daysAgo)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    local.tm_hour = 12;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_mday -= daysAgo;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

inline std::string LocalDay(int64_t time)
{
    const auto seconds = static_cast<std::time_t>(time);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

/*
 * Reads the limits into a copy of the caller's and hands the copy over only when every attribute
 * has passed, so one bad value leaves the old limits whole.
 */
#include "config/ConnectionLimits.h"

#include "config/XmlNumber.h"

#include <array>

namespace {

constexpr double kMostRate = 100'000;
constexpr int kMostInFlight = 10'000;

struct LimitField {
    const char* prefix;
    GovernedLimits ConnectionLimits::*member;
};

// prefix begins the attribute names, so "keys" reads keys_rate and keys_in_flight into key_fetch
// through the member pointer. A new kind of limit needs its row here.
constexpr std::array<LimitField, 3> kFields{{
    {"login", &ConnectionLimits::web_login},
    {"keys", &ConnectionLimits::key_fetch},
    {"connect", &ConnectionLimits::game_connect},
}};

} // namespace

int ReadConnectionLimits(const TiXmlElement* element, ConnectionLimits& out, std::string& error)
{
    ConnectionLimits read = out;
    if (element == nullptr)
        return 0;
    int on = read.governed ? 1 : 0;
    if (ReadNumberAttribute(*element, "on", 0, 1, on, error) != 0)
        return -1;
    read.governed = on == 1;
    for (const LimitField& field : kFields) {
        GovernedLimits& limits = read.*field.member;
        const std::string prefix = field.prefix;
        if (ReadNumberAttribute(*element, prefix + "_rate", 0.01, kMostRate, limits.rate, error) != 0 ||
            ReadNumberAttribute(*element, prefix + "_in_flight", 1, kMostInFlight, limits.in_flight, error) != 0)
            return -1;
    }
    out = read;
    return 0;
}

#include "config/ConnectionLimits.h"

#include <tinyxml.h>

#include <array>
#include <charconv>
#include <string_view>

namespace {

constexpr double kMostRate = 100'000;
constexpr int kMostInFlight = 10'000;

struct LimitField {
    const char* prefix;
    GovernedLimits ConnectionLimits::*member;
};

constexpr std::array<LimitField, 3> kFields{{
    {"login", &ConnectionLimits::web_login},
    {"keys", &ConnectionLimits::key_fetch},
    {"connect", &ConnectionLimits::game_connect},
}};

template <typename T>
bool ParseWithin(std::string_view text, T least, T most, T& value)
{
    T read{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(read >= least && read <= most))
        return false;
    value = read;
    return true;
}

template <typename T>
int ReadAttribute(const TiXmlElement& element, const std::string& name, T least, T most, T& value,
                  std::string& error)
{
    const char* text = element.Attribute(name.c_str());
    if (text == nullptr || ParseWithin<T>(text, least, most, value))
        return 0;
    error = "governor " + name + " must be a number from " + std::to_string(least) + " to " + std::to_string(most);
    return -1;
}

} // namespace

int ReadConnectionLimits(const TiXmlElement* element, ConnectionLimits& out, std::string& error)
{
    ConnectionLimits read = out;
    if (element == nullptr)
        return 0;
    int on = read.governed ? 1 : 0;
    if (ReadAttribute(*element, "on", 0, 1, on, error) != 0)
        return -1;
    read.governed = on == 1;
    for (const LimitField& field : kFields) {
        GovernedLimits& limits = read.*field.member;
        const std::string prefix = field.prefix;
        if (ReadAttribute(*element, prefix + "_rate", 0.01, kMostRate, limits.rate, error) != 0 ||
            ReadAttribute(*element, prefix + "_in_flight", 1, kMostInFlight, limits.in_flight, error) != 0)
            return -1;
    }
    out = read;
    return 0;
}

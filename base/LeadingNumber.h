#pragma once
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

// The decimal number at the start of a text (after blanks, with an optional
// sign), 0 when there is none; values beyond 32 bits saturate. Game data
// attributes and the server's numeric strings are read this way.
inline int32_t LeadingInt32(const char* text)
{
    if (text == nullptr)
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline int32_t LeadingInt32(const std::string& text)
{
    return LeadingInt32(text.c_str());
}

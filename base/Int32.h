#pragma once
// The game's numbers are 32-bit fields of its messages: what is computed
// from them in 64 bits goes back into 32 by one of these two rules.

#include <algorithm>
#include <cstdint>

// Sums of server numbers wrap around in 32 bits instead of overflowing.
inline int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(value);
}

// Differences that a rule goes on with stay at the nearest 32-bit value, so
// that an absurd server number cannot turn a shortfall into a surplus.
inline int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

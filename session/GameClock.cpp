/*
 * Reduces elapsed seconds to one wrap period before scaling, so the product fits 32 bits.
 */
#include "session/GameClock.h"

int32_t GameClock::ValueAt(int64_t nowSeconds, int64_t startSeconds)
{
    int64_t elapsed = (nowSeconds - startSeconds) % kWrapSeconds;
    // The remainder keeps the sign of a negative difference: -5 becomes 1,999,995.
    if (elapsed < 0)
        elapsed += kWrapSeconds;
    return static_cast<int32_t>(elapsed * kFactor);
}

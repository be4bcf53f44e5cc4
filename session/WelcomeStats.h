#pragma once
#include <cstdint>

// Totals of one game session, shown on the account panel's statistics line.
struct WelcomeStats {
    int32_t gold = 0;
    int32_t exp = 0;
    int32_t perfect = 0;
    int32_t welcomes = 0;
    int32_t praise = 0;
};

#pragma once
// The checks a number of an account's settings must pass, and what the
// user is told when it does not: the settings dialog and the control API
// both judge typed values by them.

#include "config/AccountSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

struct SettingBounds {
    int32_t low = INT32_MIN;
    int32_t high = INT32_MAX;
};

// The values a setting may take: the range of its box, the entries of its
// list, 0 and 1 for a switch.
SettingBounds BoundsOf(int32_t AccountSettings::*field);

// Text as a number box holds it (blanks around it allowed): empty when it is
// an integer within bounds, which value then holds; else the complaint.
std::string CheckSettingText(std::string_view text, SettingBounds bounds, int32_t& value);

inline constexpr const char* kNotAnIntegerText = "请输入一个整数。";

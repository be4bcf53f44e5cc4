/*
 * Holds the permitted range of the number settings and judges typed text against a range. BoundsOf
 * finds a setting's range by its member pointer, and CheckSettingText takes such a range,
 * returning either an empty string with the number stored or the message to show.
 */
#include "config/SettingChecks.h"

#include <charconv>

namespace {

using S = AccountSettings;

struct BoundsEntry {
    int32_t S::*field;
    SettingBounds bounds;
};

constexpr SettingBounds kSwitch{0, 1};

// Every setting not named here takes any 32-bit integer.
constexpr BoundsEntry kBounds[] = {
    {&S::rescan_interval, {0, 99999}},
    {&S::less_percent, {0, 100}},
    // The tycoon lists: their entries.
    {&S::boss_haide, {0, 4}},
    {&S::boss_qiaoba, {0, 4}},
    {&S::boss_maowang, {0, 4}},
    {&S::boss_duola, {0, 4}},
    {&S::boss_qiu, {0, 2}},
    {&S::boss_first, {0, 2}},
    {&S::boss_shop, {0, static_cast<int32_t>(AccountSettings::kStores)}},
    {&S::check_auto_group_buy, kSwitch},
    {&S::check_auto_buy_goods, kSwitch},
    {&S::check_auto_add_goods, kSwitch},
    {&S::check_auto_shelf_levelup, kSwitch},
    {&S::get_qzone, kSwitch},
    {&S::get_xiaoyou, kSwitch},
    {&S::get_vip_gift, kSwitch},
    {&S::check_auto_cleanup, kSwitch},
    {&S::first_time, kSwitch},
    {&S::low_shelf_first, kSwitch},
    {&S::auto_connect, kSwitch},
    {&S::check_auto_help, kSwitch},
    {&S::check_auto_boss, kSwitch},
    {&S::auto_boss_ext_award, kSwitch},
    {&S::start_with_service, kSwitch},
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// Compares member pointers, so the table's order does not matter. A field without an entry gets
// the default SettingBounds.
SettingBounds BoundsOf(int32_t AccountSettings::*field)
{
    for (const BoundsEntry& entry : kBounds)
        if (entry.field == field)
            return entry.bounds;
    return {};
}

// The caller's value changes only on success, so a refused entry leaves the former number in
// place.
std::string CheckSettingText(std::string_view text, SettingBounds bounds, int32_t& value)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so "+5" would be refused without this step.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t number = 0;
    // Parsing stops at the first character that does not fit: "12.5" yields 12 with end at the
    // point, hence the test that end reached the end of the text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < INT32_MIN ||
        number > INT32_MAX)
        return kNotAnIntegerText;
    // With bounds 0 to 100, "101" gets this message naming both limits, while "3000000000" was
    // already turned away above as not a 32-bit integer.
    if (number < bounds.low || number > bounds.high)
        return "请输入一个在 " + std::to_string(bounds.low) + " 和 " + std::to_string(bounds.high) + " 之间的整数。";
    value = static_cast<int32_t>(number);
    return {};
}

#pragma once
// The names config.xml gives the number settings of an account, and the
// members that hold them; the control API names them the same way.

#include "config/AccountSettings.h"

#include <cstdint>

struct SettingKey {
    const char* name;
    int32_t AccountSettings::*field;
};

// In the order an item's attributes are written; uin comes first and the two
// lists last.
inline constexpr SettingKey kSettingKeys[] = {
    {"check_auto_group_buy", &AccountSettings::check_auto_group_buy},
    {"check_auto_buy_goods", &AccountSettings::check_auto_buy_goods},
    {"check_auto_add_goods", &AccountSettings::check_auto_add_goods},
    {"check_auto_shelf_levelup", &AccountSettings::check_auto_shelf_levelup},
    {"get_qzone", &AccountSettings::get_qzone},
    {"get_xiaoyou", &AccountSettings::get_xiaoyou},
    {"get_vip_gift", &AccountSettings::get_vip_gift},
    {"check_auto_cleanup", &AccountSettings::check_auto_cleanup},
    {"first_time", &AccountSettings::first_time},
    {"shelf_level_low", &AccountSettings::shelf_level_low},
    {"shelf_level_high", &AccountSettings::shelf_level_high},
    {"rescan_interval", &AccountSettings::rescan_interval},
    {"shelf_levelup_money_limit", &AccountSettings::shelf_levelup_money_limit},
    {"buy_goods_num", &AccountSettings::buy_goods_num},
    {"buy_goods_less_then", &AccountSettings::buy_goods_less_then},
    {"bad_group_buy_pause", &AccountSettings::bad_group_buy_pause},
    {"low_shelf_first", &AccountSettings::low_shelf_first},
    {"less_percent", &AccountSettings::less_percent},
    {"boss_shop", &AccountSettings::boss_shop},
    {"boss_qiaoba", &AccountSettings::boss_qiaoba},
    {"boss_haide", &AccountSettings::boss_haide},
    {"boss_maowang", &AccountSettings::boss_maowang},
    {"check_auto_boss", &AccountSettings::check_auto_boss},
    {"check_auto_help", &AccountSettings::check_auto_help},
    {"boss_first", &AccountSettings::boss_first},
    {"boss_qiu", &AccountSettings::boss_qiu},
    {"boss_duola", &AccountSettings::boss_duola},
    {"auto_boss_ext_award", &AccountSettings::auto_boss_ext_award},
    {"start_with_service", &AccountSettings::start_with_service},
};
// Read but never written: the panel's run-time choice does not outlive the program.
inline constexpr SettingKey kReadOnlyKey = {"auto_connect", &AccountSettings::auto_connect};

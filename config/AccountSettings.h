#pragma once
// One account's settings as config.xml keeps them; every field is named by
// its key in the file and starts at the value a new account gets.

#include <array>
#include <cstddef>
#include <cstdint>

namespace account_settings_detail {
template <std::size_t N>
constexpr std::array<int32_t, N> AllOnes()
{
    std::array<int32_t, N> flags{};
    flags.fill(1);
    return flags;
}
} // namespace account_settings_detail

struct AccountSettings {
    static constexpr std::size_t kStores = 6;
    static constexpr std::size_t kShelfKinds = 7;
    static constexpr std::size_t kShelfTypeCount = kStores * kShelfKinds;

    // Entry of shelf_type for shelf kind `kind` (0 to 6) in store `store` (0 to 5).
    static constexpr std::size_t ShelfTypeIndex(std::size_t store, std::size_t kind)
    {
        return store * kShelfKinds + kind;
    }

    uint32_t uin = 0;
    int32_t check_auto_group_buy = 1;
    int32_t check_auto_buy_goods = 1;
    int32_t check_auto_add_goods = 1;
    int32_t check_auto_shelf_levelup = 1;
    int32_t get_qzone = 1;
    int32_t get_xiaoyou = 1;
    int32_t get_vip_gift = 1;
    int32_t check_auto_cleanup = 1;
    int32_t first_time = 1;
    int32_t shelf_level_low = 1;
    int32_t shelf_level_high = 10;
    int32_t rescan_interval = 20;
    int32_t shelf_levelup_money_limit = 20000;
    int32_t buy_goods_less_then = 1000;
    int32_t buy_goods_num = 3000;
    int32_t bad_group_buy_pause = 3;
    std::array<int32_t, kShelfTypeCount> shelf_type = account_settings_detail::AllOnes<kShelfTypeCount>();
    std::array<int32_t, kStores> vendra_shelf = account_settings_detail::AllOnes<kStores>();
    int32_t low_shelf_first = 1;
    int32_t less_percent = 80;
    // Read from the file but never written back: every load after a save gives 1.
    int32_t auto_connect = 1;
    int32_t check_auto_help = 1;
    int32_t check_auto_boss = 0;
    int32_t boss_qiu = 0;
    int32_t boss_haide = 2;
    int32_t boss_qiaoba = 2;
    int32_t boss_maowang = 2;
    int32_t boss_duola = 1;
    int32_t boss_shop = 6;
    int32_t boss_first = 0;
    int32_t auto_boss_ext_award = 1;
    // The service (vendra --service) logs the account in with its saved
    // password and starts its scan when it starts or reloads config.xml.
    int32_t start_with_service = 0;

    bool operator==(const AccountSettings&) const = default;
};

#include "model/DisplayNames.h"

#include "model/CDataConfig.h"

#include <array>

namespace DisplayNames {
namespace {

constexpr std::array<const char*, 6> kStoreNames = {
    "水果妹便利店", "好运综合商店", "生活物语超市", "范特西大卖场", "摩登精品商城", "豪爵超级商厦"};
constexpr std::array<const char*, 7> kShelfTypeNames = {
    "水果货架", "饮料货架", "日用品货架", "体育用品货架", "电子产品货架", "奢侈品货架", "蔬菜货架"};
constexpr std::array<const char*, 7> kGoodsKindNames = {
    "水果", "饮料", "日用品", "体育用品", "电子产品", "奢侈品", "蔬菜"};

struct FixedReward {
    int32_t id;
    const char* name;
};
constexpr std::array<FixedReward, 8> kFixedRewards = {{
    {21000000, "金币"},
    {21000001, "顾客"},
    {21000003, "经验"},
    {21000004, "口碑"},
    {21000010, "植树积分"},
    {21000011, "大亨友好度"},
    {21000012, "代金券"},
    {99999999, "扩地次数加1"},
}};

constexpr const char* kUnknown = "未知";

// Negative indices wrap to large unsigned values and so fall outside.
template <size_t N>
std::string Lookup(const std::array<const char*, N>& table, int32_t index, const char* unknown)
{
    auto position = static_cast<uint32_t>(index);
    return position < N ? table[position] : unknown;
}

} // namespace

std::string StoreName(int32_t sceneIndex)
{
    return Lookup(kStoreNames, sceneIndex, kUnknown);
}

std::string ShelfTypeName(int32_t goodsKind)
{
    return Lookup(kShelfTypeNames, goodsKind, "未知货架");
}

std::string GoodsKindName(int32_t goodsKind)
{
    return Lookup(kGoodsKindNames, goodsKind, kUnknown);
}

std::string RewardName(const CDataConfig& data, int32_t rewardId)
{
    for (const FixedReward& reward : kFixedRewards) {
        if (reward.id == rewardId)
            return reward.name;
    }
    const GoodsRecord* goods = data.FindGoods(rewardId);
    return goods != nullptr ? goods->name : kUnknown;
}

} // namespace DisplayNames

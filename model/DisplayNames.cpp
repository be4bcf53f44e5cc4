/*
 * Turns numeric ids into Chinese text and makes text from the server fit to show. Store, shelf and
 * goods names go through one bounds-checked table lookup, while reward names try a short fixed
 * list before the goods data. Display text is walked sequence by sequence, with SequenceLength
 * deciding what may be copied, and the result then passes through WithoutControls. The functions
 * keep no state between calls.
 */
#include "model/DisplayNames.h"

#include "base/PeerText.h"
#include "model/CDataConfig.h"

#include <array>

namespace DisplayNames {
namespace {

// The position in the array is the scene index, so a name inserted in the middle would shift those
// after it.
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

// Length of the well-formed UTF-8 sequence at text[at], or 0.
size_t SequenceLength(const std::string& text, size_t at)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so as lead
    // bytes they fall through to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size test comes first so that a sequence cut off by the end of the text is not read past
    // it. ED A0 80 fails here, since A0 is above the 9F allowed after ED.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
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
    // A fixed id wins over a goods record with the same id.
    for (const FixedReward& reward : kFixedRewards) {
        if (reward.id == rewardId)
            return reward.name;
    }
    const GoodsRecord* goods = data.FindGoods(rewardId);
    return goods != nullptr ? goods->name : kUnknown;
}

std::string DisplayText(const std::string& utf8)
{
    std::string text;
    text.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = SequenceLength(utf8, at);
        if (length == 0) {
            text += '?';
            ++at;
        } else {
            text.append(utf8, at, length);
            at += length;
        }
    }
    return WithoutControls(text);
}

} // namespace DisplayNames

#pragma once
// Chinese names of the numbers the server uses for stores, goods kinds and
// rewards, as they appear in log lines and on the account pages. UTF-8.

#include <cstdint>
#include <string>

class CDataConfig;

namespace DisplayNames {

// By scene index (MseMapInfo.mapindex); "未知" outside 0 to 5.
std::string StoreName(int32_t sceneIndex);
// By goods kind (GoodsRecord.goodstype); "未知货架" outside 0 to 6.
std::string ShelfTypeName(int32_t goodsKind);
// By goods kind; "未知" outside 0 to 6.
std::string GoodsKindName(int32_t goodsKind);
// By reward id (AwardItem.itemId): the fixed rewards, else the goods
// table's name, else "未知". Never changes the table.
std::string RewardName(const CDataConfig& data, int32_t rewardId);

// A name that came from the server as UTF-8, made fit for display: bytes
// that are not well-formed UTF-8 and control characters become "?".
std::string DisplayText(const std::string& utf8);

} // namespace DisplayNames

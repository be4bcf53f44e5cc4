#pragma once
// The command numbers of the requests the rules' tests read back.

namespace command {
constexpr int kMceActivetyGuest = 1024;
constexpr int kMceBuyGood = 1033;
constexpr int kMceEndGroupBuyingEx = 1041;
constexpr int kMceHeartbeat = 1051;
constexpr int kMcePopUp = 1070;
constexpr int kMceSelectMap = 1076;
constexpr int kMceSetGood = 1079;
constexpr int kMceShelfLevelUp = 1082;
constexpr int kMceStartGroupBuying = 1086;
constexpr int kMceVist = 1095;
} // namespace command

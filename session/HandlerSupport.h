#pragma once
// Pieces that the server message handlers share.

#include "base/Int32.h"
#include "base/TextFormat.h"
#include "session/SessionEvent.h"

#include <MsePacket.pb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace google::protobuf {
class MessageLite;
}
class CDataConfig;
class GameSession;

// The common frame of a handler: decodes body into message, or logs the
// failure text ("解析" + the message's name + "信息失败！" unless another is
// given) and returns false.
bool DecodeBody(GameSession& session, google::protobuf::MessageLite& message, const uint8_t* body,
    int length, const char* failureText = nullptr);

// "【name +num】", the way rewards and goods are listed in result lines.
std::string ItemText(const std::string& name, int32_t num);

// The awards of a result as the log lists them ("【name +num】" each), and
// as the events count them.
std::string AwardsText(const CDataConfig& data, const google::protobuf::RepeatedPtrField<AwardItem>& awards);
std::vector<ItemCount> AwardCounts(const google::protobuf::RepeatedPtrField<AwardItem>& awards);

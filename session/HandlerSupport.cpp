/*
 * Decodes message bodies for the handlers and prepares award lists for reporting. AwardsText and
 * AwardCounts walk the same list in order, one making log text and the other id and count pairs.
 */
#include "session/HandlerSupport.h"

#include "model/DisplayNames.h"
#include "session/GameSession.h"

#include <google/protobuf/message_lite.h>

bool DecodeBody(GameSession& session, google::protobuf::MessageLite& message, const uint8_t* body,
    int length, const char* failureText)
{
    // The length is tested first, so a negative one never reaches the parser and takes the same
    // failure path as a malformed body.
    if (length >= 0 && message.ParseFromArray(body, length))
        return true;
    session.Log().Write(failureText != nullptr ? std::string(failureText)
                                               : "解析" + message.GetTypeName() + "信息失败！");
    return false;
}

std::string ItemText(const std::string& name, int32_t num)
{
    return Format("【%s +%d】", name.c_str(), num);
}

std::string AwardsText(const CDataConfig& data, const google::protobuf::RepeatedPtrField<AwardItem>& awards)
{
    // Entries join without a separator and repeated items stay separate; no awards give an empty
    // text.
    std::string text;
    for (const AwardItem& award : awards)
        text += ItemText(DisplayNames::RewardName(data, award.itemid()), award.itemnum());
    return text;
}

std::vector<ItemCount> AwardCounts(const google::protobuf::RepeatedPtrField<AwardItem>& awards)
{
    std::vector<ItemCount> counts;
    counts.reserve(static_cast<size_t>(awards.size()));
    for (const AwardItem& award : awards)
        counts.push_back({award.itemid(), award.itemnum()});
    return counts;
}

/*
 * Keeps each request as its command number and serialized bytes and answers 0, so a rule under
 * test sees success and its requests can be decoded afterwards.
 */
#include "RuleRig.h"

int RecordingRequests::SendCommand(int command, const uint8_t* body, int length)
{
    // The length is passed on because a serialized body may contain zero bytes.
    sent.push_back({command, std::string(reinterpret_cast<const char*>(body), static_cast<size_t>(length))});
    return 0;
}

int RecordingRequests::SendMessage(int command, const google::protobuf::MessageLite& request)
{
    sent.push_back({command, request.SerializeAsString()});
    return 0;
}

// The returned reference points into state.scene, so later changes reach the rules.
ItemOnMap& RuleRig::AddShelf(const std::string& id, int32_t propid, int32_t x, int32_t y, int32_t direction,
                             int32_t goodsid, int32_t goodscount)
{
    ItemOnMap& shelf = *state.scene.add_items();
    shelf.set_id(id);
    shelf.set_propid(propid);
    shelf.set_posx(x);
    shelf.set_posy(y);
    shelf.set_direction(direction);
    shelf.set_goodsid(goodsid);
    shelf.set_goodscount(goodscount);
    return shelf;
}

#pragma once
// Where the rules send their requests: the session frames them under their
// command and puts them on the connection.

#include "session/RequestCommand.h"

#include <cstdint>

namespace google::protobuf {
class MessageLite;
}

class IRequestSink {
public:
    virtual ~IRequestSink() = default;

    // Frames body under a client command and sends it. -1 when nothing was
    // sent because the command or the size is wrong; else 0, whatever the
    // send did.
    virtual int SendCommand(int command, const uint8_t* body, int length) = 0;
    // Serialises request and sends it under command.
    virtual int SendMessage(int command, const google::protobuf::MessageLite& request) = 0;

    template <typename Request>
    int SendRequest(const Request& request)
    {
        return SendMessage(kRequestCommand<Request>, request);
    }
};

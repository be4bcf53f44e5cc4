/*
 * Frames requests into the session's one buffer and hands them to the connection. SendMessage
 * serializes a typed message first; it, SendInit and SendMapDetail all end in SendCommand. Each
 * framed packet therefore replaces the one before it.
 */
#include "session/GameSession.h"

#include "net/CSocketComm.h"
#include "net/PacketHeader.h"

#include <MsePacket.pb.h>

int GameSession::SendCommand(int command, const uint8_t* body, int length)
{
    // A command outside the client range is refused before the buffer or its recorded length
    // changes.
    if (command < CommandTable::kFirstClientCommand
        || command >= CommandTable::kFirstClientCommand + CommandTable::kClientCount)
        return -1;
    const int size = EncodeRequest(request_.data(), kRequestBufferSize, command, body, length);
    if (size < 0)
        return -1;
    requestLength_ = size;
    if (context_.connection.Send(request_.data(), size) > 0)
        round_.NoteProgress();
    // 0 means the request was framed; a send without a positive result shows only in progress not
    // being noted.
    return 0;
}

int GameSession::SendMessage(int command, const google::protobuf::MessageLite& request)
{
    std::string body;
    if (!request.SerializeToString(&body))
        return -1;
    return SendCommand(command, reinterpret_cast<const uint8_t*>(body.data()),
                       static_cast<int>(body.size()));
}

int GameSession::SendInit()
{
    return SendCommand(kRequestCommand<MceInit>, nullptr, 0);
}

int GameSession::SendMapDetail()
{
    return SendCommand(kRequestCommand<MceMapDetail>, nullptr, 0);
}

int GameSession::SendHeartbeat()
{
    MceHeartbeat heartbeat;
    heartbeat.set_update(true);
    // Keeping the line alive is no progress of the round.
    const bool progressed = round_.Progressed();
    const int result = SendRequest(heartbeat);
    // Takes back the progress noted for the heartbeat itself but keeps any noted before it.
    round_.RestoreProgress(progressed);
    return result;
}

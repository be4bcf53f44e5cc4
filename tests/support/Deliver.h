#pragma once
// Hands a server message to a session the way its connection does: encoded
// and dispatched under the message's command.

#include "net/CommandTable.h"
#include "session/GameSession.h"

#include <string>

template <typename Message>
int Deliver(GameSession& session, const Message& message)
{
    const std::string body = message.SerializeAsString();
    return session.DispatchCommand(CommandTable::Find(message.GetTypeName()),
        reinterpret_cast<const uint8_t*>(body.data()), static_cast<int>(body.size()));
}

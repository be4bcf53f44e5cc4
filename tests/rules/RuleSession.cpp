#include "RuleSession.h"

#include <gtest/gtest.h>

RuleSession::RuleSession()
{
    EXPECT_TRUE(socket.Connect("127.0.0.1", peer.Port()));
    socket.StartReceiver();
    socket.SendHandshake("uid-1", "secret-1");
}

RuleSession::~RuleSession()
{
    socket.SetClosing();
    socket.Close();
}

std::vector<ScriptedGamePeer::Request> RuleSession::SentBodies(int command)
{
    // A heartbeat behind everything sent so far: once it arrived, so did
    // the rest.
    session.SendHeartbeat();
    const size_t expected = ++heartbeats_;
    EXPECT_TRUE(peer.WaitUntil(
        [&](const ScriptedGamePeer& p) { return p.RequestsOf(command::kMceHeartbeat).size() >= expected; }));
    return peer.RequestsOf(command);
}

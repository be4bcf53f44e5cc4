#include "RuleSession.h"

#include <gtest/gtest.h>

RuleSession::RuleSession()
{
    const std::string fixtures = std::string(VENDRA_TEST_DIR) + "/fixtures/";
    EXPECT_EQ(data.LoadItems(fixtures + "items.xml"), 0);
    EXPECT_EQ(data.LoadPromotions(fixtures + "promotion.xml"), 0);
    EXPECT_EQ(data.LoadSpecialGuests(fixtures + "SpecialGuest.xml"), 0);
    settings.uin = 123456;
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

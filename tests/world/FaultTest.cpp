/*
 * Makes the server misbehave towards account kA in chosen ways and checks what its client sees. A
 * test fills a Faults value and hands it to faults.Set, mostly before connecting, so that it
 * applies from the first packet; then it reads the answers. Login returns a client that is already
 * past its login, while the tests that count packets from the start do the handshake by hand.
 */
#include "WorldFixture.h"

using namespace world;

using FaultTest = WorldFixture;

TEST_F(FaultTest, DroppingAfterNPacketsClosesTheConnection)
{
    Faults f;
    f.dropAfterPackets = 2; // the handshake's answer and one more
    faults.Set(kA, f);
    WorldClient client(server->Port());
    client.Handshake("uid-a", "secret-a");
    client.Send(MceInit());
    // No packet has the command -1, so this collects everything until the connection closes or the
    // time is up.
    const auto packets = client.ReadUntil(-1, 500);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].command, CommandOf("MseAuthState"));
    EXPECT_EQ(packets[1].command, CommandOf("MsePlayerInfo"));
    EXPECT_TRUE(client.ClosedByPeer());
}

TEST_F(FaultTest, FaultsOfOneConnectionSpareTheNextConnection)
{
    Faults f;
    f.dropAfterPackets = 2;
    f.silentOn = CommandOf("MceMapDetail");
    // The first connection uses the faults up; otherwise the second would fall silent on
    // MceMapDetail and be dropped after two packets as well.
    f.oneConnection = true;
    faults.Set(kA, f);
    WorldClient first(server->Port());
    first.Handshake("uid-a", "secret-a");
    first.Send(MceInit());
    EXPECT_EQ(first.ReadUntil(-1, 500).size(), 2u);
    EXPECT_TRUE(first.ClosedByPeer());

    auto second = Login(kA);
    second->Send(CommandOf("MceMapDetail"), "");
    EXPECT_TRUE(second->Expect<MseMapDetail>());
    EXPECT_FALSE(second->ClosedByPeer(200));
}

TEST_F(FaultTest, ASilentRequestGetsNoAnswerButIsCounted)
{
    Faults f;
    f.silentOn = CommandOf("MceMapDetail");
    faults.Set(kA, f);
    auto client = Login(kA);
    client->Send(CommandOf("MceMapDetail"), "");
    EXPECT_FALSE(client->Read(300));
    // The request is counted although nothing is sent back, which shows that it arrived and was
    // not lost.
    EXPECT_EQ(figures.Of(kA).Requests(CommandOf("MceMapDetail")), 1);
    client->Send(MceHeartbeat());
    client->Send(McePopUp());
    EXPECT_TRUE(client->Expect<MsePopUp>()) << "other requests are answered";
}

TEST_F(FaultTest, PacketsWrittenByteByByteArriveWhole)
{
    Faults f;
    f.bytewise = true;
    faults.Set(kA, f);
    auto client = Login(kA);
    client->Send(CommandOf("MceMapDetail"), "");
    EXPECT_TRUE(client->Expect<MseMapDetail>());
}

TEST_F(FaultTest, MalformedBodiesBadHeadersAndOversizedPackets)
{
    // Logged in before the faults are set, so that they strike the answer to McePopUp and not the
    // packets of the login.
    auto client = Login(kA);
    Faults f;
    f.malformedBodyOf = CommandOf("MsePopUp");
    f.badCommandHeader = true;
    f.oversizedBody = 30000;
    faults.Set(kA, f);
    client->Send(McePopUp());

    const auto bad = client->Read();
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->command, 1025);
    // The length counts what follows it: 2 bytes of command and 4 reserved ones, so 6 means there
    // is no body.
    EXPECT_EQ(bad->length, 6);
    const auto big = client->Read();
    ASSERT_TRUE(big);
    EXPECT_EQ(big->command, CommandOf("MseLimit"));
    EXPECT_EQ(big->body.size(), 30000u);
    EXPECT_TRUE(MseLimit().ParseFromString(big->body)) << "large, but a valid message";
    const auto popUp = client->Read();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->command, CommandOf("MsePopUp"));
    EXPECT_FALSE(MsePopUp().ParseFromString(popUp->body));

    // The header and the oversized packet come once; the malformed body stays on.
    client->Send(McePopUp());
    const auto again = client->Read();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->command, CommandOf("MsePopUp"));
    EXPECT_FALSE(MsePopUp().ParseFromString(again->body));
}

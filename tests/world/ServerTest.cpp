/*
 * Talks to a running server as a client does and checks the login, the framing of packets, the
 * initial information and the arrival of customers. A connection has to present a uid and its
 * secret first; MceInit then brings the player, the store and the friends. Faulty packets and
 * refused logins appear in the violations that figures keeps per account. Most tests share the
 * fixture's server, game and clock, while the last builds a game on a faster clock and calls Tick
 * itself.
 */
#include "WorldFixture.h"

#include <algorithm>
#include <set>

using namespace world;

namespace {

int Cmd(const char* name)
{
    return CommandOf(name);
}

// Gives packets.size() when no packet has that command, so the result may be used as an index only
// if the packet is there.
size_t PositionOf(const std::vector<Packet>& packets, const char* name)
{
    const auto it = std::find_if(packets.begin(), packets.end(), [&](const Packet& p) { return p.command == Cmd(name); });
    return static_cast<size_t>(it - packets.begin());
}

} // namespace

using ServerTest = WorldFixture;

TEST_F(ServerTest, HandshakeWithIssuedValuesIsAccepted)
{
    WorldClient client(server->Port());
    client.Handshake("uid-a", "secret-a");
    const auto auth = client.Expect<MseAuthState>();
    ASSERT_TRUE(auth);
    EXPECT_TRUE(auth->pass());
    EXPECT_EQ(figures.Of(kA).violations, 0);
}

TEST_F(ServerTest, BadHandshakesAreRefusedCountedAndClosed)
{
    struct Case {
        const char* what;
        std::string uid, secret;
        uint32_t countedOn;
    };
    // A wrong secret is counted on the account whose uid was given, not on the one the secret
    // belongs to. A uid that is unknown or has no session is counted under 0.
    const Case cases[] = {
        {"wrong secret", "uid-a", "secret-b", kA},
        {"another account's secret", "uid-b", "secret-a", kB},
        {"unknown uid", "uid-x", "secret-a", 0},
        {"neighbour without a session", "uid-n", "", 0},
    };
    for (const Case& c : cases) {
        // The figures add up over the cases, and kA is also counted in the first, so only the
        // difference is compared.
        const int before = figures.Of(c.countedOn).violations;
        WorldClient client(server->Port());
        client.Handshake(c.uid, c.secret);
        EXPECT_TRUE(client.ClosedByPeer()) << c.what;
        EXPECT_EQ(figures.Of(c.countedOn).violations, before + 1) << c.what;
    }
    EXPECT_EQ(figures.Of(kA).Requests(Cmd("MceInit")), 0);
}

TEST_F(ServerTest, FramingViolationsAreCounted)
{
    struct Case {
        const char* what;
        int command;
        std::string body;
        uint32_t reserved;
        bool staysOpen;
    };
    MceBuyGood buy;
    // The length field is right in each of these, so the server can find the next packet and carry
    // on. The two bytes \xff\xff start a number that never ends, so they cannot be decoded;
    // \x08\x01 is a well-formed field, wrong only because MceMapDetail takes no body.
    const Case cases[] = {
        {"reserved bytes not zero", Cmd("MceHeartbeat"), "", 0x01020304, true},
        {"server message sent by the client", Cmd("MsePlayerInfo"), "", 0, true},
        {"command outside every range", 3000, "", 0, true},
        {"request body that does not decode", Cmd("MceBuyGood"), "\xff\xff", 0, true},
        {"body on a request that has none", Cmd("MceMapDetail"), "\x08\x01", 0, true},
        {"known request the server does not serve", Cmd("MceSell"), "", 0, true},
        {"request larger than a client can send", Cmd("MceHeartbeat"), std::string(9000, '\0'), 0, true},
    };
    for (const Case& c : cases) {
        auto client = Login(kA);
        // Each case logs in anew, but to the same account, whose count goes on rising.
        const int before = figures.Of(kA).violations;
        client->Send(c.command, c.body, c.reserved);
        // A request after the fault is still served in order.
        client->Send(Cmd("MceMapDetail"), "");
        // Requests are served in order, so this answer also shows that the faulty packet has been
        // dealt with and its violation can be read.
        EXPECT_TRUE(client->Expect<MseMapDetail>()) << c.what;
        EXPECT_EQ(figures.Of(kA).violations, before + 1) << c.what;
    }
}

TEST_F(ServerTest, LengthShorterThanTheHeaderClosesTheConnection)
{
    auto client = Login(kA);
    // The length says 3, but the command (0x041b) and the four reserved bytes alone take 6. No
    // start of a next packet can be worked out from that, so the connection has to end. The size 8
    // is given because the text contains zero bytes.
    client->SendRaw(std::string("\x00\x03\x04\x1b\x00\x00\x00\x00", 8));
    EXPECT_TRUE(client->ClosedByPeer());
    EXPECT_EQ(figures.Of(kA).violations, 1);
}

TEST_F(ServerTest, InitialInformationComesInTheOrderTheClientNeeds)
{
    WorldClient client(server->Port());
    client.Handshake("uid-a", "secret-a");
    ASSERT_TRUE(client.Expect<MseAuthState>());
    client.Send(MceInit());
    const auto packets = client.ReadUntil(Cmd("MseIdleBossOnMapInfo"));
    // A set, because only the presence of each command matters here; the order is checked
    // separately below.
    std::set<int> seen;
    for (const Packet& p : packets)
        seen.insert(p.command);
    for (const char* name : {"MsePlayerInfo", "MseBagInfo", "MseMapInfo", "MsePriceList", "MseUnLockInfo",
                             "MsePathFind", "MseAddGuests", "MseActivetyGuest", "MseFriendList",
                             "MseShelfLevelUpList", "MseIdleBossOnMapInfo", "MseFriendPointInfo"})
        EXPECT_TRUE(seen.count(Cmd(name))) << name;
    // Welcoming needs the path before the customers; the upgrade list is
    // acted on at once, with the player and the store it has by then.
    EXPECT_LT(PositionOf(packets, "MsePathFind"), PositionOf(packets, "MseAddGuests"));
    EXPECT_LT(PositionOf(packets, "MsePlayerInfo"), PositionOf(packets, "MseShelfLevelUpList"));
    EXPECT_LT(PositionOf(packets, "MseMapInfo"), PositionOf(packets, "MseShelfLevelUpList"));

    const auto player = packets[PositionOf(packets, "MsePlayerInfo")].As<MsePlayerInfo>();
    EXPECT_EQ(player.name(), "甲");
    EXPECT_EQ(player.level(), 10);
    EXPECT_EQ(player.mapcnt(), 2);
    const auto map = packets[PositionOf(packets, "MseMapInfo")].As<MseMapInfo>();
    // Stores are counted from 0, so the last of two has index 1.
    EXPECT_EQ(map.mapindex(), 1) << "a login shows the last store";
    const auto prices = packets[PositionOf(packets, "MsePriceList")].As<MsePriceList>();
    // The player is at level 10: goods that unlock at 10 are open, those that unlock at 11 are
    // locked.
    for (const PriceItem& p : prices.prices())
        EXPECT_EQ(p.islock(), catalog.Goods(p.typeid_())->unlockLvl > 10) << p.typeid_();
    // A new player knows the first tycoon of each house, none a friend yet.
    const auto points = packets[PositionOf(packets, "MseFriendPointInfo")].As<MseFriendPointInfo>();
    EXPECT_EQ(points.famouslvl(), 1);
    EXPECT_EQ(points.famousvalue(), 0);
    EXPECT_EQ(points.superguestinfo_size(), 0);
    const std::vector<int> tycoons = catalog.TycoonIds();
    EXPECT_EQ(points.commonguestinfo_size(),
              std::count_if(tycoons.begin(), tycoons.end(), [&](int id) { return catalog.Tycoon(id)->slv == 1; }));
    for (const BossFriendInfo& known : points.commonguestinfo()) {
        EXPECT_EQ(catalog.Tycoon(known.guestid())->slv, 1);
        EXPECT_EQ(known.curvalue(), 0);
    }
    const auto friends = packets[PositionOf(packets, "MseFriendList")].As<MseFriendList>();
    EXPECT_EQ(friends.friendlist_size(), 2) << "the other account and the neighbour";
    EXPECT_EQ(figures.Of(kA).Requests(Cmd("MceInit")), 1);
}

TEST_F(ServerTest, ALongFriendListComesInPacketsAClientCanRead)
{
    // Far more friends than one packet of at most 32767 bytes after its length field holds.
    constexpr uint32_t kOthers = 1500;
    // The running number makes each uid different, so the set below can tell the friends apart.
    for (uint32_t i = 0; i < kOthers; ++i)
        game->AddAccount({30000 + i, "uid-many-" + std::to_string(i), "很多朋友之一" + std::to_string(i), 20, 1000, 1});
    WorldClient client(server->Port());
    client.Handshake("uid-a", "secret-a");
    ASSERT_TRUE(client.Expect<MseAuthState>());
    client.Send(MceInit());
    // Gathered over all the packets, so a friend lost where one packet ends and the next begins
    // would be missing from the count.
    std::set<std::string> uids;
    int lists = 0;
    for (const Packet& p : client.ReadUntil(Cmd("MseIdleBossOnMapInfo"))) {
        if (p.command != Cmd("MseFriendList"))
            continue;
        EXPECT_LE(p.length, 32767);
        const auto list = p.As<MseFriendList>();
        // Only the first packet carries the mark, which separates the start of a list from its
        // continuation.
        EXPECT_EQ(list.firstpakcet(), lists == 0);
        for (const FriendInfoLite& f : list.friendlist())
            uids.insert(f.uid());
        ++lists;
    }
    EXPECT_GT(lists, 1);
    EXPECT_EQ(uids.size(), kOthers + 2) << "every other account once, the neighbour and B among them";
}

TEST_F(ServerTest, CustomersArriveOnTheWorldClock)
{
    auto client = Login(kA);
    // No group waits in the shown store; the next is due in two minutes of world time.
    game->Edit(kA, [&](WorldAccount& a) {
        // A group already in the store would blur the test, so it is removed; the next arrival is
        // then due exactly when the clock is advanced by 120'000 below.
        a.Shown().group = {};
        a.Shown().nextArrivalMs = clock.NowMs() + 120'000;
    });
    EXPECT_FALSE(client->Read(200)) << "nothing arrives while the clock stands";
    // The world stands for a server elsewhere: the wall of the machine whose
    // clock it shares here may step, its own time goes on undisturbed.
    clock.StepWall(86'400'000);
    EXPECT_FALSE(client->Read(200)) << "a wall set a day forward brings nobody early";
    // Two days back from one day ahead leaves the wall a day behind. An arrival timed by the wall
    // would now be a day late, while the world's own time has only the two minutes to go.
    clock.StepWall(-2 * 86'400'000);
    clock.Advance(120'000);
    const auto guests = client->Expect<MseAddGuests>();
    ASSERT_TRUE(guests);
    EXPECT_GT(guests->groupid(), 0);
    EXPECT_GT(guests->guest_size(), 0);
    for (const GuestInfo& g : guests->guest())
        for (const NeedItem& n : g.needitem())
            EXPECT_TRUE(n.goodstype() == 0 || n.goodstype() == 2) << "needs only of kinds on the shelves";
}

TEST_F(ServerTest, ScaledClockRunsTheWorldFasterThanRealTime)
{
    ScaledClock fast(100'000.0);
    // No server runs this game, so nothing happens in it until Tick is called below.
    WorldGame fastGame(catalog, fast, figures);
    fastGame.AddAccount({kA, "uid-a", "甲", 10, 50000, 1});
    fastGame.Edit(kA, [&](WorldAccount& a) {
        // With the group cleared, Waiting() can become true only through a new arrival.
        a.Shown().group = {};
        a.Shown().nextArrivalMs = fast.NowMs() + 3'600'000;
    });
    // The arrival was set an hour from a moment before this sleep, so it is already due when Tick
    // looks.
    fast.SleepMs(3'600'000); // an hour of world time, 36 real milliseconds
    fastGame.Tick();
    EXPECT_TRUE(fastGame.Account(kA)->Shown().group.Waiting());
}

/*
 * Feeds JSON texts to ParseWorldConfig, checks the WorldConfig it fills, and starts worlds from
 * configurations to see that the settings reach the players. A World is built from a catalogue and
 * a clock and gets its configuration in Start; after that the tests look at it through a
 * WorldClient on its port or directly through Game(). A client must finish the handshake before it
 * sends MceInit, and the answers are read up to MseIdleBossOnMapInfo. A refused configuration has
 * to give a reason and leave the caller's WorldConfig as it was.
 */
#include "WorldClient.h"

#include "model/CDataConfig.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace world;

TEST(ConfigTest, AConfiguredWorldServesItsAccountsOnTheGameData)
{
    CDataConfig data;
    ASSERT_EQ(data.LoadAll(std::string(VENDRA_SOURCE_DIR) + "/data/xml"), 0);
    WorldConfig config;
    std::string error;
    // Only the first account has a secret and can log in; the second is there to be its friend.
    ASSERT_EQ(ParseWorldConfig(R"({ "threads": 2, "speed": 50,
        "accounts": [ { "uin": 10001, "uid": "u1", "secret": "s1", "name": "甲", "level": 30, "stores": 6 },
                      { "uin": 10002, "uid": "n1", "name": "邻居" } ] })", &config, &error), 0) << error;
    EXPECT_EQ(config.threads, 2);
    EXPECT_EQ(config.speed, 50.0);

    // Declared before the world that uses it, so it is destroyed after it.
    ManualClock clock;
    World w(CatalogFrom(data), clock);
    ASSERT_EQ(w.Start(config), 0);
    WorldClient client(w.Server().Port());
    client.Handshake("u1", "s1");
    ASSERT_TRUE(client.Expect<MseAuthState>());
    client.Send(MceInit());
    const auto packets = client.ReadUntil(WorldClient::Command("MseIdleBossOnMapInfo"));
    ASSERT_FALSE(packets.empty());
    for (const Packet& p : packets) {
        if (p.command == WorldClient::Command("MsePlayerInfo")) {
            EXPECT_EQ(p.As<MsePlayerInfo>().mapcnt(), 6);
            // The count in the player's packet and the list itself are sent separately and must
            // agree: here one friend, the neighbour.
            EXPECT_EQ(p.As<MsePlayerInfo>().friendcnt(), 1) << "as many as the friend list holds";
        } else if (p.command == WorldClient::Command("MseFriendList")) {
            EXPECT_EQ(p.As<MseFriendList>().friendlist_size(), 1);
        } else if (p.command == WorldClient::Command("MseMapInfo")) {
            // Every kind the level allows has a stocked shelf of the real data.
            const auto map = p.As<MseMapInfo>();
            int shelves = 0;
            for (const ItemOnMap& item : map.items()) {
                // The map's items are not all shelves; the type in the game data tells which are.
                if (data.Goods(item.propid()).type != CDataConfig::kShelfType)
                    continue;
                ++shelves;
                EXPECT_GT(item.goodscount(), 0) << item.id();
            }
            // Seven is what level 30 opens with the data in data/xml, so a change to that data can
            // move this number.
            EXPECT_EQ(shelves, 7);
        }
    }
    WorldClient neighbour(w.Server().Port());
    // The neighbour was configured without a secret, so an empty one equals what is stored; it
    // must still not count as a match.
    neighbour.Handshake("n1", "");
    EXPECT_TRUE(neighbour.ClosedByPeer()) << "the world's own players never log in";
}

TEST(ConfigTest, FriendsPerAccountAreTheNextAccountsInNumberOrder)
{
    CDataConfig data;
    ASSERT_EQ(data.LoadAll(std::string(VENDRA_SOURCE_DIR) + "/data/xml"), 0);
    WorldConfig config;
    std::string error;
    // The fourth of five accounts logs in with two friends to be given: u5 comes next, and then
    // the count starts over at u1.
    ASSERT_EQ(ParseWorldConfig(R"({ "friends_per_account": 2,
        "accounts": [ { "uin": 10001, "uid": "u1" }, { "uin": 10002, "uid": "u2" }, { "uin": 10003, "uid": "u3" },
                      { "uin": 10004, "uid": "u4", "secret": "s4" }, { "uin": 10005, "uid": "u5" } ] })",
                               &config, &error), 0) << error;
    ManualClock clock;
    World w(CatalogFrom(data), clock);
    ASSERT_EQ(w.Start(config), 0);
    WorldClient client(w.Server().Port());
    client.Handshake("u4", "s4");
    ASSERT_TRUE(client.Expect<MseAuthState>());
    client.Send(MceInit());
    std::vector<std::string> friends;
    // The friend list may be split over several packets, so the uids are gathered from each one in
    // the order they arrive.
    for (const Packet& p : client.ReadUntil(WorldClient::Command("MseIdleBossOnMapInfo"))) {
        if (p.command != WorldClient::Command("MseFriendList"))
            continue;
        const auto list = p.As<MseFriendList>();
        for (const FriendInfoLite& f : list.friendlist())
            friends.push_back(f.uid());
    }
    EXPECT_EQ(friends, (std::vector<std::string>{"u5", "u1"})) << "wrapping around after the last";
}

TEST(ConfigTest, AnAccountLongInTheGameKnowsEveryTycoonFromTheStart)
{
    CDataConfig data;
    ASSERT_EQ(data.LoadAll(std::string(VENDRA_SOURCE_DIR) + "/data/xml"), 0);
    WorldConfig config;
    std::string error;
    ASSERT_EQ(ParseWorldConfig(R"({ "accounts": [ { "uin": 10001, "uid": "u1", "knows_every_tycoon": true },
                                                  { "uin": 10002, "uid": "u2" } ] })",
                               &config, &error), 0) << error;
    ManualClock clock;
    World w(CatalogFrom(data), clock);
    ASSERT_EQ(w.Start(config), 0);
    const WorldCatalog& catalog = w.Game().Catalog();
    const std::vector<int> tycoons = catalog.TycoonIds();
    // The tycoons with slv 1 are the ones a new player already knows.
    const auto firsts =
        std::count_if(tycoons.begin(), tycoons.end(), [&](int id) { return catalog.Tycoon(id)->slv == 1; });
    // Without a tycoon of a higher slv, both accounts would know equally many and the comparison
    // below would prove nothing.
    ASSERT_LT(firsts, static_cast<long>(tycoons.size()));
    // The game is asked directly, as this state exists from Start on and needs no login.
    EXPECT_EQ(w.Game().Account(10001)->fame.friends.size(), tycoons.size());
    EXPECT_EQ(static_cast<long>(w.Game().Account(10002)->fame.friends.size()), firsts)
        << "a new player knows the first of each house";
}

TEST(ConfigTest, QzoneServicesAndLoginKeysAreReadOnlyWhenAsked)
{
    WorldConfig config;
    std::string error;
    ASSERT_EQ(ParseWorldConfig(R"({ "qzone": { "port": 8123, "delay_ms": 50 },
        "accounts": [ { "uin": 10001, "uid": "u1", "skey": "@key" } ] })", &config, &error), 0) << error;
    // The qzone object alone switches the services on; there is no separate setting for it.
    EXPECT_TRUE(config.qzone.on);
    EXPECT_EQ(config.qzone.port, 8123);
    EXPECT_EQ(config.qzone.delayMs, 50);
    EXPECT_EQ(config.accounts.at(0).skey, "@key");
    // Parsed into the same config on purpose: what the new text leaves out must fall back to its
    // default instead of keeping the port, delay or key of the earlier one.
    ASSERT_EQ(ParseWorldConfig(R"({ "accounts": [ { "uin": 10001, "uid": "u1" } ] })", &config, &error), 0);
    EXPECT_FALSE(config.qzone.on);
    EXPECT_EQ(config.qzone.delayMs, 0);
    EXPECT_TRUE(config.accounts.at(0).skey.empty());
}

TEST(ConfigTest, BadConfigurationsAreRefusedWithAReason)
{
    // Some values sit one step beyond one that is accepted elsewhere in these tests: threads 3
    // against 2, stores 7 against 6, uin 10000 against 10001. Others have the wrong type, such as
    // a 1 where knows_every_tycoon needs a boolean, and the last gives two accounts the same uid.
    const char* bad[] = {
        "not json",
        "[1, 2]",
        R"({ "game_port": 70000 })",
        R"({ "threads": 3 })",
        R"({ "threads": -1 })",
        R"({ "speed": 0 })",
        R"({ "speed": "fast" })",
        R"({ "friends_per_account": -1 })",
        R"({ "qzone": true })",
        R"({ "qzone": { "delay_ms": -1 } })",
        R"({ "qzone": { "delay_ms": 60001 } })",
        R"({ "qzone": { "port": 65536 } })",
        R"({ "accounts": [ { "uin": 10001, "uid": "u", "skey": 5 } ] })",
        R"({ "accounts": {} })",
        R"({ "accounts": [ { "uin": 10000, "uid": "u" } ] })",
        R"({ "accounts": [ { "uin": 10001 } ] })",
        R"({ "accounts": [ { "uin": 10001, "uid": "u", "stores": 7 } ] })",
        R"({ "accounts": [ { "uin": 10001, "uid": "u", "level": "ten" } ] })",
        R"({ "accounts": [ { "uin": 10001, "uid": "u", "knows_every_tycoon": 1 } ] })",
        R"({ "accounts": [ { "uin": 10001, "uid": "u" }, { "uin": 10002, "uid": "u" } ] })",
    };
    for (const char* text : bad) {
        WorldConfig config;
        // Set by hand so that a parser writing into the caller's config before it has found the
        // fault would be noticed.
        config.threads = 2;
        std::string error;
        EXPECT_EQ(ParseWorldConfig(text, &config, &error), -1) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(config.threads, 2) << "left as it was: " << text;
    }
    WorldConfig config;
    std::string error;
    EXPECT_EQ(LoadWorldConfig(std::string(VENDRA_TEST_DIR) + "/no-such-file.json", &config, &error), -1);
}

TEST(ConfigTest, IssuedSessionsReplaceTheOldSecret)
{
    ManualClock clock;
    // An empty catalogue is enough, since only the login is looked at.
    World w(WorldCatalog(), clock);
    WorldConfig config;
    // "old" is the secret that the issued one has to displace.
    config.accounts.push_back({{10001, "u1", "甲", 10, 1000, 1}, "old", ""});
    ASSERT_EQ(w.Start(config), 0);
    std::string uid, secret;
    EXPECT_NE(w.IssueGameSession(10009, uid, secret), 0) << "no such account";
    ASSERT_EQ(w.IssueGameSession(10001, uid, secret), 0);
    EXPECT_EQ(uid, "u1");
    EXPECT_EQ(secret.size(), 32u);
    // These characters would split a query string or end a quoted value, so the secret can be put
    // into either without escaping.
    EXPECT_EQ(secret.find_first_of("&=\""), std::string::npos);
    bool ok = false;
    EXPECT_EQ(w.Game().Authenticate("u1", secret, &ok), 10001u);
    EXPECT_TRUE(ok);
    // The flag is still true from the call before, so Authenticate must write it on a refusal too.
    w.Game().Authenticate("u1", "old", &ok);
    EXPECT_FALSE(ok);
}

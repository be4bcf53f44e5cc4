/*
 * Runs the world in-process and ties each added player to it through a loopback port and session
 * keys the world issues itself. SetUp must succeed first, because AddPlayer uses the running
 * server's port and the key source.
 */
#include "E2EFixture.h"

int WorldKeySource::FetchKeys(uint32_t uin, const std::string&, GameKeys& keys)
{
    // Counted before the world answers, so refused fetches count too.
    ++fetches;
    if (world_.IssueGameSession(uin, keys.uid, keys.secret) != 0)
        return -1;
    keys.openid = "openid-" + std::to_string(uin);
    keys.openkey = "openkey-" + std::to_string(uin);
    keys.pfkey = "pfkey-" + std::to_string(uin);
    return 0;
}

void E2EFixture::SetUp()
{
    ASSERT_EQ(data.LoadAll(std::string(VENDRA_SOURCE_DIR) + "/data/xml"), 0) << data.LastError();
    world = std::make_unique<world::World>(world::CatalogFrom(data), clock);
    keys = std::make_unique<WorldKeySource>(*world);
    world::WorldConfig config;
    config.threads = 2;
    ASSERT_EQ(world->Start(config), 0);
}

void E2EFixture::TearDown()
{
    // The base teardown comes before the world stops; world is still null here if loading the data
    // failed in SetUp.
    E2EEngines::TearDown();
    if (world)
        world->Stop();
}

Player& E2EFixture::AddPlayer(uint32_t uin, int stores)
{
    const std::string id = std::to_string(uin);
    world->Game().AddAccount({uin, "uid-" + id, "店主" + id, 30, 2'000'000, stores});
    // Marks the account as one that logs in; the engine is issued a fresh secret.
    world->Game().RegisterSession(uin, "uid-" + id, "initial-" + id);
    Player& p = NewPlayer(uin);
    Endpoints endpoints;
    endpoints.game_proxy = Endpoint::Tcp("127.0.0.1", world->Server().Port());
    BindEngine(p, "skey-" + id, endpoints, data, keys.get());
    return p;
}

void E2EFixture::AddFriends(int count)
{
    for (int i = 0; i < count; ++i) {
        // Numbering restarts on each call: 12 friends get 90001 to 90012, at levels 5 to 16.
        const uint32_t uin = 90001 + i;
        world->Game().AddAccount({uin, "uid-f" + std::to_string(i), "邻居" + std::to_string(i), 5 + i, 10000, 1});
    }
}

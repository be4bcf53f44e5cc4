#include "E2EFixture.h"

#include <thread>

int WorldKeySource::FetchKeys(uint32_t uin, const std::string&, GameKeys& keys)
{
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
    for (auto& p : players)
        p->engine->Stop(0);
    players.clear();
    world->Stop();
}

Player& E2EFixture::AddPlayer(uint32_t uin, int stores)
{
    const std::string id = std::to_string(uin);
    world->Game().AddAccount({uin, "uid-" + id, "店主" + id, 30, 2'000'000, stores});
    // Marks the account as one that logs in; the engine is issued a fresh secret.
    world->Game().RegisterSession(uin, "uid-" + id, "initial-" + id);
    auto p = std::make_unique<Player>();
    p->uin = uin;
    p->settings.uin = uin;
    p->settings.first_time = 0;
    p->settings.rescan_interval = kRescanMinutes;
    p->settings.check_auto_boss = 1;
    EngineContext context;
    context.clock = &clock;
    context.game_data = &data;
    context.login = keys.get();
    context.proxy_host = "game-proxy.test";
    context.proxy_port = world->Server().Port();
    context.program_start = clock.NowSeconds();
    context.resolve = [](const std::string&, std::string& ip) {
        ip = "127.0.0.1";
        return 0;
    };
    p->engine = std::make_unique<CVendraEngine>(std::move(context));
    p->engine->Bind(uin, "skey-" + id, &p->panel, &p->settings);
    p->panel.engine = p->engine.get();
    p->panel.settings = &p->settings;
    p->panel.clock = &clock;
    players.push_back(std::move(p));
    return *players.back();
}

void E2EFixture::AddFriends(int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t uin = 90001 + i;
        world->Game().AddAccount({uin, "uid-f" + std::to_string(i), "邻居" + std::to_string(i), 5 + i, 10000, 1});
    }
}

void E2EFixture::StartEngines()
{
    for (auto& p : players)
        ASSERT_EQ(p->engine->Start(), 0);
}

bool E2EFixture::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

::testing::AssertionResult E2EFixture::InOrder(Player& player, const std::vector<std::string>& lines)
{
    size_t next = 0;
    for (const std::string& line : player.panel.Lines()) {
        if (next < lines.size() && line == lines[next])
            ++next;
    }
    if (next == lines.size())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult missing = ::testing::AssertionFailure();
    missing << "line " << next << " \"" << lines[next] << "\" not found in order; the log:\n";
    for (const std::string& line : player.panel.Lines())
        missing << line << "\n";
    return missing;
}

int E2EFixture::RoundsEnded(Player& player)
{
    return player.panel.Count("一轮扫描结束。 " + std::to_string(kRescanMinutes) + " 分钟后重新扫描！");
}

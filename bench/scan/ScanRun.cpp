#include "ScanRun.h"

#include "ChildProcess.h"
#include "WindowRun.h"

#include "bench/support/OpenFileLimit.h"

#include "base/Clock.h"
#include "config/AccountSettings.h"
#include "logic/CAccountRunner.h"
#include "model/CDataConfig.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kFirstUin = 20'000'001;
constexpr uint32_t kFirstWorldPlayer = 30'000'001;
constexpr int kWorldStartMs = 20'000;
constexpr const char* kPortLine = "game server on 127.0.0.1:";

// Hands every account its known session values, as the game page would.
class KnownKeys final : public ILoginInfoSource {
public:
    void Add(uint32_t uin, GameKeys keys) { keys_[uin] = std::move(keys); }
    int FetchKeys(uint32_t uin, const std::string&, GameKeys& keys) override
    {
        const auto it = keys_.find(uin);
        if (it == keys_.end())
            return -1;
        keys = it->second;
        return 0;
    }
    int KeepAlive(uint32_t, const std::string&, const std::atomic<bool>&) override { return 0; }

private:
    // Filled before any engine starts, only read afterwards.
    std::map<uint32_t, GameKeys> keys_;
};

struct Account {
    QuietView view;
    std::unique_ptr<CAccountRunner> runner;
};

GameKeys KeysOf(uint32_t uin)
{
    const std::string id = std::to_string(uin);
    return {"openid-" + id, "openkey-" + id, "pfkey-" + id, "bench-" + id, "secret-" + id};
}

Json::Value WorldAccount(uint32_t uin, const std::string& uid, int stores)
{
    Json::Value a;
    a["uin"] = uin;
    a["uid"] = uid;
    a["name"] = "店主" + std::to_string(uin);
    a["level"] = 30;
    a["gold"] = 2'000'000;
    a["stores"] = stores;
    return a;
}

int WriteWorldConfig(const ScanOptions& o, const std::string& path)
{
    Json::Value root;
    root["game_port"] = 0;
    root["threads"] = 1;
    root["speed"] = 1.0;
    root["data"] = o.programFolder + "/xml";
    root["friends_per_account"] = o.friends;
    Json::Value& accounts = root["accounts"];
    for (int i = 0; i < o.accounts; ++i) {
        const GameKeys keys = KeysOf(kFirstUin + i);
        Json::Value a = WorldAccount(kFirstUin + i, keys.uid, o.stores);
        a["secret"] = keys.secret;
        accounts.append(a);
    }
    for (int i = 0; i < o.worldPlayers; ++i)
        accounts.append(WorldAccount(kFirstWorldPlayer + i, "world-" + std::to_string(i), 1 + i % 3));
    std::ofstream out(path);
    out << Json::writeString(Json::StreamWriterBuilder(), root);
    return out.good() ? 0 : -1;
}

// Starts vendra-world on the config and reads the port it took; 0 on failure.
uint16_t StartWorld(const ScanOptions& o, const std::string& config, ChildProcess& world)
{
    if (world.Start({o.programFolder + "/vendra-world", config}) != 0) {
        std::cerr << "bench_scan: cannot start vendra-world beside the benchmark\n";
        return 0;
    }
    std::string line;
    while (world.ReadLine(line, kWorldStartMs)) {
        if (line.rfind(kPortLine, 0) == 0)
            return static_cast<uint16_t>(std::atoi(line.c_str() + std::string(kPortLine).size()));
    }
    std::cerr << "bench_scan: vendra-world did not say its port\n";
    return 0;
}

double OwnCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

AccountContext BenchContext(const CDataConfig& data, KnownKeys& keys, TaskScheduler& scheduler, uint16_t port)
{
    AccountContext context;
    context.clock = &SystemClock::Instance();
    context.scheduler = &scheduler;
    context.keys = &keys;
    context.game_data = &data;
    context.endpoints.game_proxy = Endpoint::Tcp("127.0.0.1", port);
    context.program_start = SystemClock::Instance().NowSeconds();
    context.work_dir.clear();
    return context;
}

AccountSettings BenchSettings(const ScanOptions& o, uint32_t uin)
{
    AccountSettings settings;
    settings.uin = uin;
    settings.first_time = 0;
    settings.check_auto_boss = 1;
    settings.rescan_interval = o.rescanMinutes;
    return settings;
}

std::vector<std::unique_ptr<Account>> MakeAccounts(const ScanOptions& o, const AccountContext& context)
{
    std::vector<std::unique_ptr<Account>> accounts;
    for (int i = 0; i < o.accounts; ++i) {
        const uint32_t uin = kFirstUin + i;
        auto a = std::make_unique<Account>();
        a->runner = std::make_unique<CAccountRunner>(context, uin, "skey-" + std::to_string(uin), BenchSettings(o, uin), a->view);
        accounts.push_back(std::move(a));
    }
    return accounts;
}

void StopAll(std::vector<std::unique_ptr<Account>>& accounts)
{
    // Every engine is told first, so that their threads end side by side.
    for (auto& a : accounts)
        a->runner->RequestStop();
    accounts.clear();
}

void Tally(const std::vector<std::unique_ptr<Account>>& accounts, ScanFigures& f)
{
    f.fewestRounds = accounts.empty() ? 0 : std::numeric_limits<long>::max();
    for (const auto& a : accounts) {
        const PlayCounts c = a->view.Counts();
        f.counts += c;
        f.fewestRounds = std::min(f.fewestRounds, c.roundsEnded);
        if (c.welcomes > 0)
            ++f.accountsWelcomed;
    }
}

int Measure(const ScanOptions& o, const CDataConfig& data, ChildProcess& world, uint16_t port, ScanFigures& f)
{
    KnownKeys keys;
    for (int i = 0; i < o.accounts; ++i)
        keys.Add(kFirstUin + i, KeysOf(kFirstUin + i));
    TaskScheduler scheduler(SystemClock::Instance());
    const AccountContext context = BenchContext(data, keys, scheduler, port);
    const double cpu0 = OwnCpuSeconds();
    const double world0 = world.CpuSeconds();
    const int64_t start = SystemClock::Instance().SteadyMs();
    if (o.window) {
        std::vector<WindowAccount> accounts;
        for (int i = 0; i < o.accounts; ++i)
            accounts.push_back({kFirstUin + i, BenchSettings(o, kFirstUin + i)});
        ScanInWindow(context, accounts, o.seconds, f);
    } else {
        f.baselineKb = StatusField("VmRSS");
        auto accounts = MakeAccounts(o, context);
        for (auto& a : accounts)
            a->runner->ToggleScan();
        SystemClock::Instance().SleepMs(int64_t{o.seconds} * 1000);
        f.runningKb = StatusField("VmRSS");
        f.threads = StatusField("Threads");
        Tally(accounts, f);
        StopAll(accounts);
    }
    f.cpu = OwnCpuSeconds() - cpu0;
    f.worldCpu = world.CpuSeconds() - world0;
    f.seconds = static_cast<double>(SystemClock::Instance().SteadyMs() - start) / 1000.0;
    return 0;
}

} // namespace

// A "Name:   value" line of /proc/self/status; -1 when it is missing.
long StatusField(const std::string& name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

int RunScan(const ScanOptions& o, ScanFigures& figures)
{
    RaiseOpenFileLimit();
    CDataConfig data;
    if (data.LoadAll(o.programFolder + "/xml") != 0) {
        std::cerr << "bench_scan: " << data.LastError() << "\n";
        return -1;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "bench_scan.XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::cerr << "bench_scan: cannot make a temporary folder\n";
        return -1;
    }
    const std::string config = folder + "/world.json";
    int result = -1;
    ChildProcess world;
    if (WriteWorldConfig(o, config) == 0) {
        const uint16_t port = StartWorld(o, config, world);
        ScanFigures f;
        f.accounts = o.accounts;
        if (port != 0 && Measure(o, data, world, port, f) == 0) {
            figures = f;
            result = 0;
        }
    }
    world.Stop();
    unlink(config.c_str());
    rmdir(folder.c_str());
    return result;
}

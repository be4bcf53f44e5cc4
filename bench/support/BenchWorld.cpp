/*
 * Sets up the world that a benchmark plays against: it writes a JSON configuration, starts
 * vendra-world on it and reads the child's output until the game port appears. The session values
 * are derived from the uin alone, so the configuration and KnownKeys agree without passing
 * anything between them. PrepareBench comes before StartWorld, since a child inherits the open
 * file limit raised there.
 */
#include "BenchWorld.h"

#include "OpenFileLimit.h"

#include "model/CDataConfig.h"

#include <json/json.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace {

// Ten million above kFirstBenchUin, so the two ranges stay apart up to that many accounts.
constexpr uint32_t kFirstWorldPlayer = 30'000'001;
constexpr int kWorldStartMs = 20'000;
constexpr const char* kPortLine = "game server on 127.0.0.1:";
constexpr const char* kQzoneLine = "qzone on 127.0.0.1:";

// The caller has already matched the prefix; it is skipped by length here. A line ending in
// ":7001" gives 7001, and one without digits gives 0.
uint16_t PortAfter(const std::string& line, const char* prefix)
{
    return static_cast<uint16_t>(std::atoi(line.c_str() + std::string(prefix).size()));
}

GameKeys KeysOf(uint32_t uin)
{
    const std::string id = std::to_string(uin);
    return {"openid-" + id, "openkey-" + id, "pfkey-" + id, "bench-" + id, "secret-" + id};
}

constexpr int kWorldPlayerLevel = 30;

Json::Value WorldAccount(uint32_t uin, const std::string& uid, int stores, int gold, int level = kWorldPlayerLevel)
{
    Json::Value a;
    a["uin"] = uin;
    a["uid"] = uid;
    a["name"] = "店主" + std::to_string(uin);
    a["level"] = level;
    a["gold"] = gold;
    a["stores"] = stores;
    return a;
}

int WriteWorldConfig(const BenchFleet& fleet, const std::string& path)
{
    Json::Value root;
    root["game_port"] = fleet.gamePort;
    // The world shares the CPUs given with the accounts: a thread per CPU,
    // so that its answers do not wait behind one busy thread.
    root["threads"] = 0;
    root["speed"] = fleet.speed;
    root["data"] = fleet.programFolder + "/xml";
    root["friends_per_account"] = fleet.friends;
    // Still used after root["qzone"] is inserted below: JsonCpp keeps members in a std::map, so
    // the reference stays valid.
    Json::Value& accounts = root["accounts"];
    for (int i = 0; i < fleet.accounts; ++i) {
        const GameKeys keys = KeysOf(kFirstBenchUin + i);
        Json::Value a = WorldAccount(kFirstBenchUin + i, keys.uid, fleet.stores, fleet.gold, fleet.level);
        a["secret"] = keys.secret;
        if (fleet.knowsEveryTycoon)
            a["knows_every_tycoon"] = true;
        if (fleet.qzoneDelayMs >= 0)
            a["skey"] = BenchSkey(kFirstBenchUin + i);
        accounts.append(a);
    }
    if (fleet.qzoneDelayMs >= 0) {
        root["qzone"]["port"] = fleet.qzonePort;
        root["qzone"]["delay_ms"] = fleet.qzoneDelayMs;
    }
    // Five players get 1, 2, 3, 1 and 2 stores. They stay at kWorldPlayerLevel whatever
    // fleet.level says, and carry no secret, as no runner logs in for them.
    for (int i = 0; i < fleet.worldPlayers; ++i)
        accounts.append(WorldAccount(kFirstWorldPlayer + i, "world-" + std::to_string(i), 1 + i % 3, fleet.gold));
    std::ofstream out(path);
    out << Json::writeString(Json::StreamWriterBuilder(), root);
    return out.good() ? 0 : -1;
}

} // namespace

std::string BenchSkey(uint32_t uin)
{
    return "skey-" + std::to_string(uin);
}

KnownKeys::KnownKeys(int accounts)
{
    for (int i = 0; i < accounts; ++i)
        keys_[kFirstBenchUin + i] = KeysOf(kFirstBenchUin + i);
}

int KnownKeys::FetchKeys(uint32_t uin, const std::string&, GameKeys& keys)
{
    // Counted before the lookup, so a fetch for an unknown uin counts too. The counter is atomic
    // because engines may fetch at the same time; the map needs no lock once filled.
    fetches_.fetch_add(1);
    const auto it = keys_.find(uin);
    if (it == keys_.end())
        return -1;
    keys = it->second;
    return 0;
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X in place, so path names the real folder only after it succeeds.
    // On failure path_ stays empty, which StartWorld and the destructor both check.
    std::string path = (std::filesystem::temp_directory_path() / "vendra_bench.XXXXXX").string();
    if (mkdtemp(path.data()) != nullptr)
        path_ = path;
}

TempFolder::~TempFolder()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

int PrepareBench(const BenchFleet& fleet, CDataConfig& data)
{
    RaiseOpenFileLimit();
    if (data.LoadAll(fleet.programFolder + "/xml") == 0)
        return 0;
    std::cerr << program_invocation_short_name << ": " << data.LastError() << "\n";
    return -1;
}

uint16_t StartWorld(const BenchFleet& fleet, const std::string& folder, ChildProcess& world, uint16_t* qzonePort)
{
    const std::string config = folder + "/world.json";
    // An empty folder, as a failed TempFolder gives, would otherwise put the file at /world.json.
    if (folder.empty() || WriteWorldConfig(fleet, config) != 0) {
        std::cerr << program_invocation_short_name << ": cannot write the world's configuration\n";
        return 0;
    }
    if (world.Start({fleet.programFolder + "/vendra-world", config}) != 0) {
        std::cerr << program_invocation_short_name << ": cannot start vendra-world beside the benchmark\n";
        return 0;
    }
    std::string line;
    // The time limit restarts with each wait for output, so it does not bound the whole start.
    // Reading ends at the game server's line, so a Qzone port is picked up only if printed before
    // it. On failure the child is left to the ChildProcess, whose destructor stops it.
    while (world.ReadLine(line, kWorldStartMs)) {
        if (line.rfind(kQzoneLine, 0) == 0 && qzonePort != nullptr)
            *qzonePort = PortAfter(line, kQzoneLine);
        if (line.rfind(kPortLine, 0) == 0)
            return PortAfter(line, kPortLine);
    }
    std::cerr << program_invocation_short_name << ": vendra-world did not say its port\n";
    return 0;
}

#pragma once
// The world of a whole-program benchmark: vendra-world (the binary beside
// the benchmark) in a process of its own on loopback, configured for the
// benchmark's accounts and a few players of its own, and the session
// values it expects from each account.

#include "ChildProcess.h"

#include "base/ILoginInfoSource.h"

class CDataConfig;

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

// The accounts of a run and the world they play in.
struct BenchFleet {
    int accounts = 1;
    int stores = 3;
    int worldPlayers = 5;
    // Friends of each account, the same at every count so that the figures
    // per account compare like with like.
    int friends = 50;
    // The accounts' pause between rounds, in minutes.
    int rescanMinutes = 20;
    // What each account has to spend when the world starts.
    int gold = 2'000'000;
    // Where each account stands in the game when the world starts.
    int level = 30;
    bool knowsEveryTycoon = false;
    // How many times faster than real time the world's clock runs; the
    // accounts' clock must run as fast.
    double speed = 1.0;
    // The folder that holds vendra-world and the game data.
    std::string programFolder;
    // The world's game server port; 0: any free one.
    uint16_t gamePort = 0;
    // At 0 or more the world also serves the Qzone services, each answer
    // delayed by that many milliseconds, and takes every account's login
    // key; -1: it serves the game alone.
    int qzoneDelayMs = -1;
    // Their port; 0: any free one.
    uint16_t qzonePort = 0;
};

constexpr uint32_t kFirstBenchUin = 20'000'001;

// The login key the account plays with, and that the world's Qzone
// services take from it.
std::string BenchSkey(uint32_t uin);

// Hands every account its known session values, as the game page would.
class KnownKeys final : public ILoginInfoSource {
public:
    explicit KnownKeys(int accounts);
    int FetchKeys(uint32_t uin, const std::string&, GameKeys& keys) override;
    int KeepAlive(uint32_t, const std::string&, const std::atomic<bool>&) override { return 0; }
    // Every fetch is a session start: one connection follows it.
    long Fetches() const { return fetches_.load(); }

private:
    std::atomic<long> fetches_{0};
    // Filled before any engine starts, only read afterwards.
    std::map<uint32_t, GameKeys> keys_;
};

// A private temporary folder that goes with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Empty when it could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Lets the process hold a socket or two per account and loads the game
// data beside the benchmark. 0, or -1 with a reason on standard error.
int PrepareBench(const BenchFleet& fleet, CDataConfig& data);

// Writes the world's configuration into folder and starts vendra-world on
// it. The port of its game server, or 0 with a reason on standard error;
// with its Qzone services their port goes to *qzonePort.
uint16_t StartWorld(const BenchFleet& fleet, const std::string& folder, ChildProcess& world,
                    uint16_t* qzonePort = nullptr);

// bench_soak: does anything grow while accounts play for days? It starts
// vendra-world (the binary beside this one) as a child process on loopback,
// runs the accounts headless in this process, with their activity logs
// written as the program writes them, and runs both on a clock sped up by
// the same factor. Every game hour it samples the resident memory, threads
// and open files of this process (the client) and of the world, and the
// client's heap in use (what its allocator has handed out); it prints a
// row per game day (per game hour with --verbose), then the trend of each
// figure per game day after the warm-up, and what the accounts played.
//
// Usage: bench_soak [--accounts 100] [--days 7] [--speed 250] [--warmup 1] [--stores 3] [--friends 50]
//                   [--rescan 20] [--logs FOLDER] [--verbose]
// At the default speed a game week of 100 accounts takes 40 minutes of
// real time and about three quarters of one core (client and world); the
// CPU grows with the speed. A speed is faithful while the machine answers
// well inside the accounts' shortest wait for the world, the 120-second
// wait time-out: 480 ms of real time at 250, 120 ms at the top speed of
// 1000, which a shared machine can miss. The world looks at its timers every
// 20 ms of real time (5 game seconds at 250), so its pushes come that much
// later in game time. A wait time-out or a reconnection in the summary is
// either a run too fast for the machine or a fault of the program or the
// world: --logs keeps the accounts' log files in a folder (logs/<uin>/ below
// it) to tell which. Run it with nothing else competing for the CPU.
//
// The client runs without glibc's per-thread caches (tcache). Each thread
// keeps up to seven freed chunks of every size up to 1 KiB, 234 KiB a
// thread at most, and the allocator counts them as in use; they also hold
// their pages against the minute's trim. Over a game week they go on
// filling, slower and slower, as the sizes that each thread frees spread, and
// both memory figures showed that as growth while the live heap stayed flat.
// A caller that sets GLIBC_TUNABLES itself keeps its own choice, e.g.
// GLIBC_TUNABLES=glibc.malloc.tcache_count=7 for the caches as the program
// has them.
//
// The accounts start with nothing left to unlock: at the level of the game
// data's last goods and knowing every tycoon. From the level of the other
// benchmarks' accounts they would still be levelling up after a game week,
// and every goods kind that a new level brings into the bag and every
// tycoon met is kept, for the game, by both processes and in the messages
// the accounts' pages keep: the game's own progress, bounded by its data,
// which showed as growth from the fifth game day on.

#include "SoakReport.h"
#include "SoakRun.h"

#include "ChildProcess.h"
#include "NumberOptions.h"

#include "startup/StartupData.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr double kDefaultSpeed = 250;
// Two million lasts 100 accounts about a game day and a half; this leaves
// room below the world's 32-bit gold for what they earn.
constexpr int kGold = 1'000'000'000;

constexpr NumberOption<SoakOptions> kNumberOptions[] = {
    {"--accounts", &SoakOptions::accounts, 1, 10'000},
    {"--days", &SoakOptions::days, 1, 365},
    {"--warmup", &SoakOptions::warmupDays, 0, 364},
    {"--stores", &SoakOptions::stores, 1, 6},
    {"--friends", &SoakOptions::friends, 1, 10'000},
    {"--rescan", &SoakOptions::rescanMinutes, 1, 1440},
};

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kNoThreadCaches = "glibc.malloc.tcache_count=0";

// The allocator reads its tunables once, when the process starts, so the
// soak starts itself again with them set. Returns only when that is not
// needed or failed, with the setting in force.
const char* WithoutThreadCaches(char** argv)
{
    if (const char* set = std::getenv(kTunables); set != nullptr)
        return set;
    if (setenv(kTunables, kNoThreadCaches, 1) == 0)
        execv("/proc/self/exe", argv);
    const int error = errno;
    unsetenv(kTunables);
    std::cerr << "bench_soak: the thread caches stay on: " << std::strerror(error) << "\n";
    return "";
}

bool ParseSpeed(const std::string& value, double& speed)
{
    char* end = nullptr;
    speed = std::strtod(value.c_str(), &end);
    return end != value.c_str() && *end == '\0' && speed >= StartupOptions::kMinSpeed &&
           speed <= StartupOptions::kMaxSpeed;
}

bool ParseOptions(int argc, char** argv, SoakOptions& o)
{
    o.accounts = 100;
    o.speed = kDefaultSpeed;
    // Enough that upgrading and restocking never run out within the run:
    // an account out of gold ends welcomes short and, after a few, pauses
    // its scan for its user to step in, which would end the soak's play.
    o.gold = kGold;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--logs")
            o.logFolder = value;
        else if (name == "--speed" ? !ParseSpeed(value, o.speed) : !ParseNumber(kNumberOptions, name, value, o))
            return false;
    }
    return o.warmupDays < o.days;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string tunables = WithoutThreadCaches(argv);
    SoakOptions o;
    if (!ParseOptions(argc, argv, o)) {
        std::cerr << "usage: bench_soak [--accounts 100] [--days 7] [--speed 1-1000] [--warmup 1 (below --days)] "
                     "[--stores 1-6] [--friends 50] [--rescan 20] [--logs FOLDER] [--verbose]\n";
        return 2;
    }
    o.programFolder = ProgramFolder();
    std::cout << o.accounts << " accounts, " << o.days << " game days at " << o.speed << " times real speed, "
              << o.stores << " stores and " << o.friends << " friends each, rounds every " << o.rescanMinutes
              << " game minutes; allocator: " << (tunables.empty() ? "glibc's defaults" : tunables) << "\n";
    PrintHeader(std::cout);
    std::optional<SoakSample> shown;
    SoakResult result;
    auto show = [&](const SoakSample& s) {
        if (o.verbose || s.hour % 24 == 0) {
            PrintRow(std::cout, s, shown ? &*shown : nullptr);
            std::cout.flush();
            shown = s;
        }
    };
    if (RunSoak(o, show, result) != 0)
        return 1;
    PrintTrends(std::cout, o, result);
    return 0;
}

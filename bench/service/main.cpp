// bench_service: the control API under load. bench_scan's accounts (against
// vendra-world in a process of its own) play under the service's account
// set, and a client on loopback times /metrics and the accounts list:
// milliseconds per request and bytes per answer. Then the API's idle cost:
// the wake-ups (voluntary context switches) of the API's threads and the
// service thread over a quiet spell, beside the scheduler's own.
//
// Usage: bench_service [--accounts 10000] [--requests 20] [--idle 60] [--speed 1]
// Run by hand, never by the tests; the figures go to standard error (the
// accounts' log lines, which the service writes on standard output, go to
// /dev/null).

#include "BenchAccounts.h"
#include "BenchWorld.h"
#include "NumberOptions.h"
#include "ProcessStatus.h"

#include "config/CGameConfig.h"
#include "model/CDataConfig.h"
#include "service/ControlApi.h"
#include "service/ServiceAccounts.h"
#include "service/ServiceQueue.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <poll.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    int accounts = 10000;
    int requests = 20;
    int idle = 60;
    int speed = 1;
};

constexpr NumberOption<Options> kOptions[] = {
    {"--accounts", &Options::accounts, 1, 50'000},
    {"--requests", &Options::requests, 1, 10'000},
    {"--idle", &Options::idle, 1, 3600},
    {"--speed", &Options::speed, 1, 100},
};

struct Timing {
    double firstMs = 0; // the first of the path's requests, which writes what no earlier one kept
    double medianMs = 0;
    double worstMs = 0;
    size_t bytes = 0;
};

using Clock = std::chrono::steady_clock;

std::set<long> Threads()
{
    std::set<long> tids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        tids.insert(std::stol(entry.path().filename().string()));
    return tids;
}

long Switches(long tid)
{
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return 0;
}

long SumSwitches(const std::set<long>& tids)
{
    long sum = 0;
    for (long tid : tids)
        sum += Switches(tid);
    return sum;
}

// Runs work on a thread of its own while this one serves the queue as the
// service thread does, waiting without a time-out. The result is set before
// the queue is woken: woken first, this thread could find the result not yet
// there and wait again for a wake that never comes.
template <class Work>
auto ServeBeside(ServiceQueue& queue, Work work)
{
    using T = decltype(work());
    std::promise<T> promise;
    std::future<T> done = promise.get_future();
    std::thread worker([&] {
        promise.set_value(work());
        queue.Wake();
    });
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        pollfd fd{queue.Fd(), POLLIN, 0};
        if (::poll(&fd, 1, -1) > 0)
            queue.Drain();
    }
    worker.join();
    return done.get();
}

Timing TimeRequests(ServiceQueue& queue, int port, const std::string& token, const std::string& path, int count)
{
    return ServeBeside(queue, [&] {
        httplib::Client client("127.0.0.1", port);
        client.set_bearer_token_auth(token);
        client.set_read_timeout(60);
        std::vector<double> ms;
        size_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            const auto result = client.Get(path);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (!result || result->status != 200) {
                std::cerr << path << ": request failed\n";
                return Timing{};
            }
            bytes = result->body.size();
        }
        const double first = ms.front();
        std::sort(ms.begin(), ms.end());
        return Timing{first, ms[ms.size() / 2], ms.back(), bytes};
    });
}

void Print(std::ostream& out, const char* path, const Timing& t)
{
    char line[200];
    std::snprintf(line, sizeof line, "%-34s first %8.2f ms   median %8.2f ms   worst %8.2f ms   %10zu bytes\n", path,
                  t.firstMs, t.medianMs, t.worstMs, t.bytes);
    out << line;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!ParseNumber(kOptions, argv[i], argv[i + 1], o)) {
            std::cerr << "usage: bench_service [--accounts N] [--requests N] [--idle SECONDS] [--speed X]\n";
            return 2;
        }
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;

    BenchFleet fleet;
    fleet.accounts = o.accounts;
    fleet.speed = o.speed;
    fleet.programFolder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    CDataConfig data;
    if (PrepareBench(fleet, data) != 0)
        return 1;
    const TempFolder folder;
    ChildProcess world;
    const uint16_t gamePort = StartWorld(fleet, folder.Path(), world);
    if (gamePort == 0)
        return 1;
    std::filesystem::current_path(folder.Path()); // control.token and control.url go there

    KnownKeys keys(o.accounts);
    ScaledClock clock(o.speed);
    TaskScheduler scheduler(o.speed == 1 ? static_cast<IClock&>(SystemClock::Instance()) : clock);
    const AccountContext context = BenchContext(data, keys, scheduler, gamePort);
    CGameConfig config(folder.Path() + "/config.xml", folder.Path() + "/key");
    ServiceQueue queue;
    ServiceAccounts accounts(config, context, [&queue] { queue.Wake(); });
    for (int i = 0; i < o.accounts; ++i) {
        const uint32_t uin = kFirstBenchUin + i;
        config.GetSettings(uin) = BenchSettings(fleet, uin);
        accounts.AddLoggedIn(uin, "skey-" + std::to_string(uin));
    }
    const std::set<long> before = Threads();
    ControlApi api(queue, accounts);
    std::string error;
    if (api.Start("127.0.0.1", 0, error) != 0) {
        std::cerr << error << "\n";
        return 1;
    }
    std::string token;
    std::getline(std::ifstream("control.token"), token);
    // Let the first rounds get going, so that the answers carry lines and figures.
    SystemClock::Instance().SleepMs(5000);
    queue.Drain();

    std::cerr << o.accounts << " accounts scanning, " << o.requests << " requests each:\n";
    Print(std::cerr, "/metrics", TimeRequests(queue, api.Port(), token, "/metrics", o.requests));
    for (const char* path : {"/api/accounts?lines=0", "/api/accounts", "/api/accounts?lines=0&count=1000"})
        Print(std::cerr, path, TimeRequests(queue, api.Port(), token, path, o.requests));

    // The quiet spell: nobody asks; the service thread waits on the queue.
    // The API's threads are the ones its start added.
    std::set<long> apiThreads;
    for (long tid : Threads())
        if (before.count(tid) == 0)
            apiThreads.insert(tid);
    std::set<long> others = Threads();
    for (long tid : apiThreads)
        others.erase(tid);
    const long mainTid = static_cast<long>(::syscall(SYS_gettid));
    others.erase(mainTid);
    const long api0 = SumSwitches(apiThreads);
    const long main0 = Switches(mainTid);
    const long others0 = SumSwitches(others);
    ServeBeside(queue, [&] {
        SystemClock::Instance().SleepMs(int64_t{o.idle} * 1000);
        return 0;
    });
    std::cerr << "idle " << o.idle << " s: API threads (" << apiThreads.size() << ") "
              << SumSwitches(apiThreads) - api0 << " wake-ups, service thread " << Switches(mainTid) - main0
              << " (its own end included), "
              << "the scheduler and the accounts' other threads (" << others.size() << ") "
              << SumSwitches(others) - others0 << "\n";

    queue.Close();
    api.Stop();
    accounts.StopAll();
    return 0;
}

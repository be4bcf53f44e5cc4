// bench_scan: the whole program's cost per scanning account. For each count
// of accounts it starts vendra-world (the binary beside this one) as a child
// process on loopback, runs that many headless accounts in one process at
// real speed for a fixed time, and reports CPU seconds per account-hour and
// resident memory per account, with the ratio of the largest count to the
// smallest. Each count runs in a fresh process of its own, so that memory
// freed by an earlier run does not hide the cost of a later one.
//
// With --window the accounts are panels of the main window (offscreen), and
// the table adds the UI thread's share of one core and the time to switch
// accounts; each count then also runs headless first, so that the window's
// cost is read against the headless program's of the same run.
//
// With --history each count runs twice, side by side: without the round
// history and with every round kept in a history.db of the run's, and the
// CPU of the two is compared.
//
// Usage: bench_scan [--accounts 1,100,1000] [--seconds 60] [--stores 3] [--friends 50] [--rescan 20]
//                   [--window] [--history] [--restart-world SECONDS] [--governor 1|0]
//                   [--keys memory|http|http-blocking] [--web-delay MS] [--keys-in-flight N]
// --restart-world stops the world a quarter into the run for that long and
// starts it again on the same ports; --governor 0 lets every session start
// at once instead of taking its turn.
// --keys http fetches every session's keys over HTTP from the world's
// Qzone services, as the program does, each answer delayed by --web-delay
// milliseconds; the default, memory, hands them out without the network;
// http-blocking fetches over HTTP with each fetch holding a thread of the
// blocking pool for its two requests. --keys-in-flight sets how many key
// fetches the governor lets run at once (0: its default).
// --rescan is the accounts' pause between rounds in minutes; a run several
// times that long shows whether every account ends a round in every pause.
// Run it with nothing else competing for the CPU.

#include "ScanRun.h"

#include "ChildProcess.h"
#include "NumberOptions.h"

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMaxAccounts = 10000;
constexpr int kMaxStores = 6;
// Time a run may take beyond its scanning time: start-up and shut-down.
constexpr int kRunSlackMs = 600'000;

struct Options {
    std::vector<int> counts{1, 100, 1000};
    ScanOptions scan;
    // Set in the process that runs a single count for its parent.
    bool single = false;
};

bool ParseCounts(const std::string& text, std::vector<int>& counts)
{
    counts.clear();
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const int n = std::atoi(item.c_str());
        if (n < 1 || n > kMaxAccounts)
            return false;
        counts.push_back(n);
    }
    return !counts.empty();
}

// The whole-number options that a run passes on to its child process.
constexpr NumberOption<ScanOptions> kNumberOptions[] = {
    {"--seconds", &ScanOptions::seconds, 1, 1'000'000},
    {"--stores", &ScanOptions::stores, 1, kMaxStores},
    {"--friends", &ScanOptions::friends, 1, 10'000},
    {"--rescan", &ScanOptions::rescanMinutes, 1, 1440},
    {"--restart-world", &ScanOptions::restartSeconds, 0, 3600},
    {"--governor", &ScanOptions::governed, 0, 1},
    {"--web-delay", &ScanOptions::webDelayMs, 0, 60'000},
    {"--keys-in-flight", &ScanOptions::keysInFlight, 0, 10'000},
};

constexpr const char* kKeySources[] = {"memory", "http", "http-blocking"};

bool ParseKeys(const std::string& text, int& httpKeys)
{
    for (int i = 0; i < static_cast<int>(std::size(kKeySources)); ++i) {
        if (text == kKeySources[i]) {
            httpKeys = i;
            return true;
        }
    }
    return false;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--single" || name == "--window" || name == "--history") {
            (name == "--single" ? o.single : name == "--window" ? o.scan.window : o.scan.history) = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--keys") {
            if (!ParseKeys(value, o.scan.httpKeys))
                return false;
        } else if (name == "--accounts" ? !ParseCounts(value, o.counts)
                                        : !ParseNumber(kNumberOptions, name, value, o.scan)) {
            return false;
        }
    }
    return !o.single || o.counts.size() == 1;
}

int RunSingle(Options& o)
{
    o.scan.accounts = o.counts.front();
    ScanFigures f;
    if (RunScan(o.scan, f) != 0)
        return 1;
    std::cout << f.ToRow() << std::endl;
    return 0;
}

// Runs one count in a process of its own and reads back its figures.
int RunChild(const Options& o, int count, bool history, ScanFigures& f)
{
    std::vector<std::string> args{o.scan.programFolder + "/bench_scan", "--single", "--accounts",
                                  std::to_string(count)};
    for (const NumberOption<ScanOptions>& option : kNumberOptions) {
        args.emplace_back(option.name);
        args.push_back(std::to_string(o.scan.*option.field));
    }
    args.insert(args.end(), {"--keys", kKeySources[o.scan.httpKeys]});
    ChildProcess child;
    if (o.scan.window)
        args.push_back("--window");
    if (history)
        args.push_back("--history");
    if (child.Start(args) != 0)
        return -1;
    std::string row;
    const bool got = child.ReadLine(row, o.scan.seconds * 1000 + kRunSlackMs);
    const int status = child.Wait();
    return got && status == 0 && ScanFigures::FromRow(row, f) ? 0 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::cerr << "usage: bench_scan [--accounts 1,100,1000] [--seconds 60] [--stores 1-6] [--friends 50] "
                     "[--rescan 20] [--window] [--history] [--restart-world SECONDS] [--governor 1|0] "
                     "[--keys memory|http|http-blocking] [--web-delay MS] [--keys-in-flight N]\n";
        return 2;
    }
    o.scan.programFolder = ProgramFolder();
    if (o.single)
        return RunSingle(o);
    std::vector<ScanFigures> runs;
    std::vector<ScanFigures> headless;
    for (int count : o.counts) {
        ScanFigures f;
        if (o.scan.window) {
            Options alone = o;
            alone.scan.window = false;
            if (RunChild(alone, count, false, headless.emplace_back()) != 0) {
                std::cerr << "bench_scan: the headless run of " << count << " accounts failed\n";
                return 1;
            }
        }
        if (RunChild(o, count, false, f) != 0) {
            std::cerr << "bench_scan: the run of " << count << " accounts failed\n";
            return 1;
        }
        runs.push_back(f);
        if (o.scan.history) {
            ScanFigures kept;
            if (RunChild(o, count, true, kept) != 0) {
                std::cerr << "bench_scan: the run of " << count << " accounts with the history failed\n";
                return 1;
            }
            runs.push_back(kept);
            PrintHistoryCost(std::cout, f, kept);
        }
        if (!headless.empty()) {
            std::cout << "headless:\n";
            PrintTable(std::cout, headless);
            std::cout << "window:\n";
        }
        PrintTable(std::cout, runs);
        if (!headless.empty())
            std::cout << "window beyond headless: " << f.KbPerAccount() - headless.back().KbPerAccount()
                      << " KiB per account\n";
        else
            PrintStartsTable(std::cout, runs);
        std::cout << std::endl;
    }
    return 0;
}

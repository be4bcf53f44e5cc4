// The round history at its largest expected size: 1,000 accounts playing
// 24 rounds a day for a year (8.76 million rounds). The charts' two reads,
// a year of one account's rounds and every day's sums over all accounts,
// should each take under 50 ms. Run:
//   build/bin/bench_history
// The database is built once (a few minutes) in the system temp folder,
// kestrune-bench-history/, and reused by later runs; remove it to rebuild.
// BM_Add is what a round's end costs the scan that hands the record over.

#include <benchmark/benchmark.h>

#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"

#include <ctime>
#include <filesystem>
#include <iostream>

namespace {

constexpr uint32_t kAccounts = 1000;
constexpr int kDays = 365;
constexpr int kRoundsPerDay = 24;
constexpr uint32_t kFirstUin = 20000001;
// Local midnight of the first day: 2025-01-01.
int64_t FirstDay()
{
    std::tm local {};
    local.tm_year = 125;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

std::string FixtureFolder()
{
    return (std::filesystem::temp_directory_path() / "kestrune-bench-history").string();
}

RoundRecord Round(uint32_t uin, int64_t end, int round)
{
    RoundRecord record;
    record.uin = uin;
    record.startTime = end - 1200;
    record.endTime = end;
    record.goldWelcome = 800 + round;
    record.expWelcome = 40;
    record.praiseWelcome = 12;
    record.goldHelp = round % 3 ? 0 : 50;
    record.goldSpentGoods = 500;
    record.goodsBought = 20;
    record.goodsShelved = 20;
    record.welcomesPerfect = 9;
    record.welcomesImperfect = 1;
    record.level = 30;
    record.gold = 100000 + round;
    record.exp = 5000;
    return record;
}

HistoryStore& Fixture()
{
    static HistoryStore store = [] {
        const std::string folder = FixtureFolder();
        std::filesystem::create_directories(folder);
        HistoryStore opened;
        std::string message;
        if (!opened.Open(folder, message)) {
            std::cerr << message << "\n";
            std::abort();
        }
        SqliteStatement count(opened.Db(), "SELECT COUNT(*) FROM rounds");
        const bool built = count.Step() == SQLITE_ROW && count.Int(0) == int64_t {kAccounts} * kDays * kRoundsPerDay;
        count.Reset();
        if (!built) {
            std::cerr << "building " << folder << " (once)\n";
            opened.Db().Exec("DELETE FROM rounds; DELETE FROM daily");
            std::vector<RoundRecord> hour;
            for (int day = 0; day < kDays; ++day) {
                for (int round = 0; round < kRoundsPerDay; ++round) {
                    hour.clear();
                    const int64_t end = FirstDay() + int64_t {day} * 86400 + round * 3600 + 1800;
                    for (uint32_t uin = kFirstUin; uin < kFirstUin + kAccounts; ++uin) {
                        hour.push_back(Round(uin, end, round));
                    }
                    if (!opened.Write(hour, message)) {
                        std::cerr << message << "\n";
                        std::abort();
                    }
                }
            }
            opened.Db().Exec("PRAGMA wal_checkpoint(TRUNCATE); ANALYZE");
        }
        return opened;
    }();
    return store;
}

void BM_YearOfOneAccount(benchmark::State& state)
{
    const HistoryStore& store = Fixture();
    const int64_t from = FirstDay();
    const int64_t to = from + int64_t {kDays} * 86400;
    size_t rows = 0;
    for (auto _ : state) {
        rows = store.Rounds(kFirstUin + 500, from, to).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rounds"] = static_cast<double>(rows);
}
BENCHMARK(BM_YearOfOneAccount)->Unit(benchmark::kMillisecond);

void BM_DailySumsOfAllAccounts(benchmark::State& state)
{
    const HistoryStore& store = Fixture();
    size_t rows = 0;
    for (auto _ : state) {
        rows = store.Sums(0, "2025-01-01", "2025-12-31", HistoryPeriod::Day).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["days"] = static_cast<double>(rows);
}
BENCHMARK(BM_DailySumsOfAllAccounts)->Unit(benchmark::kMillisecond);

void BM_Add(benchmark::State& state)
{
    const std::string folder = FixtureFolder() + "-add";
    std::filesystem::create_directories(folder);
    {
        HistoryWriter writer({folder, 0, 1000000, std::chrono::milliseconds(1000)}, [](const std::string&) {});
        const RoundRecord record = Round(kFirstUin, FirstDay(), 0);
        for (auto _ : state) {
            writer.Add(record);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Add);

} // namespace

// The round history at its largest expected size: 1,000 accounts playing
// 24 rounds a day for a year (8.76 million rounds). The charts' two reads,
// a year of one account's rounds and every day's sums over all accounts,
// should each take under 50 ms. Run:
//   build/bin/bench_history
// The database is built once (a few minutes) in the system temp folder,
// kestrune-bench-history/, and reused by later runs; remove it to rebuild.
// The *_Schema2 runs read a copy in schema 2's layout (kestrune-bench-
// history/schema2/: rounds in the order they were written, no daily row of
// all accounts) with the queries of that schema, for the ratio side by side.
// BM_Add is what a round's end costs the scan that hands the record over.

#include <benchmark/benchmark.h>

#include "history/HistorySchema.h"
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

// The same rounds and accounts' days in schema 2, copied from the fixture in
// the order the fixture wrote them.
SqliteDb& FixtureSchema2()
{
    static SqliteDb db = [] {
        const std::string folder = FixtureFolder() + "/schema2";
        const std::string path = folder + "/" + kHistoryFileName;
        const auto open = [&](SqliteDb& file) {
            if (file.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
                std::cerr << file.Error() << "\n";
                std::abort();
            }
        };
        std::filesystem::create_directories(folder);
        SqliteDb opened;
        open(opened);
        // Copied in one transaction: all the rounds, or none.
        const bool built = [&] {
            SqliteStatement count(opened, "SELECT COUNT(*) FROM rounds");
            return count.Valid() && count.Step() == SQLITE_ROW &&
                   count.Int(0) == int64_t {kAccounts} * kDays * kRoundsPerDay;
        }();
        if (!built) {
            opened.Close();
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            open(opened);
            Fixture();
            std::cerr << "copying the fixture into schema 2 (once)\n";
            const std::string copy = "ATTACH '" + FixtureFolder() + "/" + kHistoryFileName +
                                     "' AS current; BEGIN; INSERT INTO rounds(uin, start_time, end_time, end_kind, " +
                                     HistoryCounterList() + ", level, gold, exp) SELECT uin, start_time, end_time, end_kind, " +
                                     HistoryCounterList() + ", level, gold, exp FROM current.rounds ORDER BY end_time, uin;"
                                     " INSERT INTO daily(uin, day, rounds, " + HistoryCounterList() + ") SELECT uin, day, rounds, " +
                                     HistoryCounterList() + " FROM current.daily WHERE uin != 0; COMMIT; DETACH current;"
                                     " ANALYZE";
            if (MigrateHistory(opened, 0, 2) != SQLITE_OK || opened.Exec(copy.c_str()) != SQLITE_OK) {
                std::cerr << opened.Error() << "\n";
                std::abort();
            }
        }
        return opened;
    }();
    return db;
}

// Steps through a query's rows reading every column, as the store's reads do.
size_t ReadAll(SqliteStatement& query)
{
    size_t rows = 0;
    int64_t sum = 0;
    while (query.Step() == SQLITE_ROW) {
        ++rows;
        for (int column = 0; column < query.Columns(); ++column) {
            sum += query.Int(column);
        }
    }
    benchmark::DoNotOptimize(sum);
    query.Reset();
    return rows;
}

void BM_YearOfOneAccount_Schema2(benchmark::State& state)
{
    const int64_t from = FirstDay();
    SqliteStatement query(FixtureSchema2(), "SELECT uin, start_time, end_time, end_kind, " + HistoryCounterList() +
                                                ", level, gold, exp FROM rounds WHERE end_time >= ? AND end_time < ?"
                                                " AND uin = ? ORDER BY end_time, uin");
    size_t rows = 0;
    for (auto _ : state) {
        query.Bind(1, from);
        query.Bind(2, from + int64_t {kDays} * 86400);
        query.Bind(3, int64_t {kFirstUin + 500});
        rows = ReadAll(query);
    }
    state.counters["rounds"] = static_cast<double>(rows);
}
BENCHMARK(BM_YearOfOneAccount_Schema2)->Unit(benchmark::kMillisecond);

void BM_DailySumsOfAllAccounts_Schema2(benchmark::State& state)
{
    SqliteStatement query(FixtureSchema2(), "SELECT day AS period, SUM(rounds), " + HistoryCounterList("SUM(", ")") +
                                                " FROM daily WHERE day >= ? AND day <= ? GROUP BY period ORDER BY period");
    size_t rows = 0;
    for (auto _ : state) {
        query.Bind(1, std::string("2025-01-01"));
        query.Bind(2, std::string("2025-12-31"));
        rows = ReadAll(query);
    }
    state.counters["days"] = static_cast<double>(rows);
}
BENCHMARK(BM_DailySumsOfAllAccounts_Schema2)->Unit(benchmark::kMillisecond);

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

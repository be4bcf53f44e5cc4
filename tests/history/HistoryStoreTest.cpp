/*
 * Runs the history store on real SQLite files in temporary folders. Rounds are written in batches,
 * read back by account and time, and compared with the sums the store keeps by day and groups into
 * weeks and months. The expected sums are added up from the same sample rounds, so the two views
 * of the data must agree. Some tests first put an older or unusable file in the folder and then
 * open the store on it, because opening is where a file is migrated or moved aside.
 */
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "tests/history/HistoryFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives the first column of the first row. A statement that cannot be prepared or yields no row
// gives -1, so a broken query shows up as a wrong value in the caller's comparison; do not use it
// where -1 is a possible result.
int64_t Scalar(const SqliteDb& db, const std::string& sql)
{
    SqliteStatement statement(db, sql);
    return statement.Valid() && statement.Step() == SQLITE_ROW ? statement.Int(0) : -1;
}

// The counters of `records` added up, as the daily sums should hold them.
RoundRecord Totals(const std::vector<RoundRecord>& records)
{
    RoundRecord totals;
    for (const auto& record : records) {
        // Only the counters are added. The account, the times, the kind of end and the player's
        // state keep their defaults, since a level or a balance has no meaning as a sum.
        for (const auto& column : kRoundCounters) {
            totals.*column.field += record.*column.field;
        }
    }
    return totals;
}

TEST(HistoryStore, RecordsReadBackAsWrittenAndAddUpPerDay)
{
    TempDir dir;
    HistoryStore store;
    std::string message;
    ASSERT_TRUE(store.Open(dir.Path(), message)) << message;
    // An empty message means that opening had nothing to tell; when a file is moved aside, the
    // open still succeeds but the message says so.
    EXPECT_EQ(message, "");

    const int64_t yesterday = NoonDaysAgo(1);
    const int64_t today = NoonDaysAgo(0);
    // Each round has its own seed, so no two share their counters and a sum that takes in the
    // wrong round cannot match by chance.
    const std::vector<RoundRecord> first {SampleRound(10001, yesterday, 1),
                                          SampleRound(10002, yesterday + 60, 2, RoundEnd::ConnectionLost)};
    const std::vector<RoundRecord> second {SampleRound(10001, today, 3, RoundEnd::Stopped),
                                           SampleRound(10001, today + 60, 4, RoundEnd::WaitTimeout),
                                           SampleRound(10002, today + 120, 5, RoundEnd::Error)};
    ASSERT_TRUE(store.Write(first, message)) << message;
    ASSERT_TRUE(store.Write(second, message)) << message;

    // Account 0 asks for every account. The rounds come back ordered by their end, across both
    // batches, so the last one is the round that ended at today + 120.
    const auto all = store.Rounds(0, yesterday - 1, today + 3600);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], first[0]);
    EXPECT_EQ(all[4], second[2]);
    EXPECT_EQ(store.Rounds(10001, 0, today + 3600), (std::vector {first[0], second[0], second[1]}));
    // The range is half open: a round ending at `to` belongs to the next one.
    EXPECT_EQ(store.Rounds(10001, yesterday, today).size(), 1u);

    // Unlike the time range of Rounds, the range of days includes both its ends: yesterday to
    // today gives two rows.
    const auto days = store.Sums(10001, LocalDay(yesterday), LocalDay(today), HistoryPeriod::Day);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].period, LocalDay(yesterday));
    EXPECT_EQ(days[0].rounds, 1);
    EXPECT_EQ(days[0].totals, Totals({first[0]}));
    EXPECT_EQ(days[1].totals, Totals({second[0], second[1]}));
    // One day of every account, without the row of all accounts together.
    const auto today_sums = store.DaySums(LocalDay(today));
    ASSERT_EQ(today_sums.size(), 2u);
    EXPECT_EQ(today_sums[0].uin, 10001u);
    EXPECT_EQ(today_sums[0].rounds, 2);
    EXPECT_EQ(today_sums[0].totals, Totals({second[0], second[1]}));
    EXPECT_EQ(today_sums[1].uin, 10002u);
    EXPECT_EQ(today_sums[1].totals, Totals({second[2]}));

    // All accounts together, over both days as one month or week (or two, when
    // yesterday was a Sunday or the last of a month).
    for (auto per : {HistoryPeriod::Week, HistoryPeriod::Month}) {
        const auto sums = store.Sums(0, LocalDay(yesterday), LocalDay(today), per);
        int64_t rounds = 0;
        RoundRecord totals;
        for (const auto& sum : sums) {
            // Adding the groups together again makes the expected result the same whether the two
            // days fall into one period or two.
            rounds += sum.rounds;
            for (const auto& column : kRoundCounters) {
                totals.*column.field += sum.totals.*column.field;
            }
        }
        EXPECT_EQ(rounds, 5);
        EXPECT_EQ(totals, Totals({first[0], first[1], second[0], second[1], second[2]}));
        EXPECT_LE(sums.size(), 2u);
    }

    // The word struct is needed here, because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(::stat(dir.File(kHistoryFileName).c_str(), &info), 0);
    // The mask removes the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Scalar(store.Db(), "PRAGMA user_version"), kHistorySchemaVersion);
}

TEST(HistoryStore, WeeksStartOnMondayAndMonthsAreCalendarMonths)
{
    TempDir dir;
    HistoryStore store;
    std::string message;
    ASSERT_TRUE(store.Open(dir.Path(), message)) << message;
    // Straight into the daily sums of all accounts (uin 0): the grouping is
    // what is tried here.
    ASSERT_EQ(store.Db().Exec("INSERT INTO daily(uin, day, rounds) VALUES"
                              "(0, '2026-03-01', 1), (0, '2026-03-02', 2), (0, '2026-03-08', 4),"
                              "(0, '2026-03-09', 8), (0, '2026-03-31', 16), (0, '2026-04-01', 32)"),
              SQLITE_OK);
    // The inserted rounds are powers of two, so each sum tells exactly which days went into it: 6
    // is 2 + 4, the days 03-02 and 03-08, and 48 is 16 + 32, a week that runs from March into
    // April. A week is named by its Monday even when that lies before the range asked for, as
    // 2026-02-23 does.
    auto periods = [&](HistoryPeriod per) {
        std::vector<std::pair<std::string, int64_t>> found;
        for (const auto& sum : store.Sums(0, "2026-03-01", "2026-04-30", per)) {
            found.emplace_back(sum.period, sum.rounds);
        }
        return found;
    };
    using Periods = std::vector<std::pair<std::string, int64_t>>;
    // 2026-03-01 is a Sunday, 03-02 and 03-09 Mondays.
    EXPECT_EQ(periods(HistoryPeriod::Week), (Periods {{"2026-02-23", 1},
                                                      {"2026-03-02", 6},
                                                      {"2026-03-09", 8},
                                                      {"2026-03-30", 48}}));
    // March is 1 + 2 + 4 + 8 + 16 = 31; the 32 of 04-01 stays out of it, although the two months
    // share a week.
    EXPECT_EQ(periods(HistoryPeriod::Month), (Periods {{"2026-03", 31}, {"2026-04", 32}}));
    // Both end days count, 03-02 and 03-08, and the days between them that have no rounds get no
    // row.
    EXPECT_EQ(store.Sums(0, "2026-03-02", "2026-03-08", HistoryPeriod::Day).size(), 2u);
}

TEST(HistoryStore, MigratesAFileOfTheFirstSchema)
{
    TempDir dir;
    const int64_t day = NoonDaysAgo(3);
    const RoundRecord a = SampleRound(20001, day, 1);
    const RoundRecord b = SampleRound(20001, day + 30, 2, RoundEnd::Stopped);
    // Ended in the same second as a: both rounds are kept.
    const RoundRecord c = SampleRound(20001, day, 4, RoundEnd::ConnectionLost);
    const RoundRecord other = SampleRound(20002, day, 6);
    {
        // A file as the first version left it: rounds only.
        SqliteDb old;
        // The old connection lives only in this block, so it is gone before the store opens the
        // same file.
        ASSERT_EQ(old.Open(dir.File(kHistoryFileName), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
        ASSERT_EQ(old.Exec(HistorySchemaV1().c_str()), SQLITE_OK) << old.Error();
        ASSERT_EQ(old.Exec("PRAGMA user_version = 1"), SQLITE_OK);
        for (const auto& record : {a, b, c, other}) {
            // The list names the counter columns and the loop below supplies their values, so both
            // must follow the same order or the counters land in the wrong columns. Level, gold
            // and experience are not inserted. The values are all numbers and need no quoting.
            std::string sql = "INSERT INTO rounds(uin, start_time, end_time, end_kind, " + HistoryCounterList() +
                              ") VALUES(" + std::to_string(record.uin) + ", " + std::to_string(record.startTime) +
                              ", " + std::to_string(record.endTime) + ", " +
                              std::to_string(static_cast<int>(record.end));
            for (const auto& column : kRoundCounters) {
                sql += ", " + std::to_string(record.*column.field);
            }
            ASSERT_EQ(old.Exec((sql + ")").c_str()), SQLITE_OK) << old.Error();
        }
    }
    HistoryStore store;
    std::string message;
    ASSERT_TRUE(store.Open(dir.Path(), message)) << message;
    EXPECT_EQ(Scalar(store.Db(), "PRAGMA user_version"), kHistorySchemaVersion);
    {
        SqliteStatement check(store.Db(), "PRAGMA integrity_check");
        ASSERT_EQ(check.Step(), SQLITE_ROW);
        EXPECT_EQ(check.Text(0), "ok");
    }
    // Three rounds, although two of them have the same account and end time: the migration must
    // not treat that pair as a key.
    EXPECT_EQ(store.Rounds(20001, 0, day + 3600).size(), 3u);
    const auto sums = store.Sums(20001, LocalDay(day), LocalDay(day), HistoryPeriod::Day);
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(sums[0].rounds, 3);
    EXPECT_EQ(sums[0].totals, Totals({a, b, c}));
    // The old file held no sums, so the row of all accounts has to come from the migration as
    // well: three rounds of 20001 and one of 20002.
    const auto all = store.Sums(kAllAccounts, LocalDay(day), LocalDay(day), HistoryPeriod::Day);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].rounds, 4);
    EXPECT_EQ(all[0].totals, Totals({a, b, c, other}));
    // Rounds written after the migration add to the migrated day, one of
    // them in a second that already has two.
    ASSERT_TRUE(store.Write({SampleRound(20001, day + 60, 3), SampleRound(20001, day, 5)}, message)) << message;
    EXPECT_EQ(store.Rounds(20001, 0, day + 3600).size(), 5u);
    // Three migrated rounds and two new ones make 5 for the account; with the one round of 20002
    // it is 6 for all accounts.
    EXPECT_EQ(store.Sums(20001, LocalDay(day), LocalDay(day), HistoryPeriod::Day)[0].rounds, 5);
    EXPECT_EQ(store.Sums(kAllAccounts, LocalDay(day), LocalDay(day), HistoryPeriod::Day)[0].rounds, 6);
}

TEST(HistoryStore, AFileItCannotUseIsMovedAsideNeverDeleted)
{
    struct Case {
        const char* what;
        // Puts the unusable file at the path where the store will look for its own, before the
        // store is opened.
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"no database", [](const std::string& path) { WriteFile(path, std::string(4096, 'x')); }},
        {"a newer schema",
         [](const std::string& path) {
             SqliteDb newer;
             newer.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
             // A version of 99 stands for a schema above the store's own, which it must not write
             // to.
             newer.Exec("CREATE TABLE future(x); PRAGMA user_version = 99");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir.File(kHistoryFileName));
        // Read before the store opens, so that it can be compared with the file found aside
        // afterwards.
        const std::string before = ReadFile(dir.File(kHistoryFileName));
        HistoryStore store;
        std::string message;
        ASSERT_TRUE(store.Open(dir.Path(), message)) << message;
        EXPECT_NE(message.find("moved to"), std::string::npos) << message;

        std::string aside;
        for (const auto& name : dir.Names()) {
            // The dot at the end of the prefix leaves out the new history.db itself. The -wal and
            // -shm files that SQLite may keep beside a database are skipped too, so only the moved
            // database remains.
            if (name.rfind("history.db.", 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                aside = name;
            }
        }
        ASSERT_NE(aside, "");
        // Compared inside EXPECT_TRUE, so a difference does not print two whole binary files.
        EXPECT_TRUE(ReadFile(dir.File(aside)) == before);
        // Moving the old file away is not enough: the store must also have a working file in its
        // place.
        EXPECT_TRUE(store.Write({SampleRound(1, NoonDaysAgo(0), 1)}, message)) << message;
    }
}

} // namespace

namespace {

// A statement that could not be prepared (a table an older file lacks) is
// stepped and reset like any other, without a crash.
TEST(SqliteStatement, OneThatCouldNotBePreparedStepsToAnErrorAndResets)
{
    TempDir dir;
    SqliteDb db;
    ASSERT_EQ(db.Open(dir.File("x.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), SQLITE_OK);
    // The new database has no such table, so preparing fails, yet the object exists. Callers learn
    // of it from Valid or from the result of Step.
    SqliteStatement missing(db, "SELECT COUNT(*) FROM nowhere");
    EXPECT_FALSE(missing.Valid());
    // Any result but a row will do: a loop that reads while Step gives SQLITE_ROW then ends at
    // once.
    EXPECT_NE(missing.Step(), SQLITE_ROW);
    missing.Reset();
}

} // namespace

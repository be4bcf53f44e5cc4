#include "history/HistoryWriter.h"
#include "tests/history/HistoryFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The writer's reports, as the program would log them.
struct Reports {
    std::mutex mutex;
    std::vector<std::string> lines;
    HistoryWriter::Report Sink()
    {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
    }
    std::vector<std::string> Taken()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
};

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(HistoryWriter, WritesWhatEveryAccountAddsAndKeepsDaySumsOfDroppedRounds)
{
    TempDir dir;
    Reports reports;
    const int64_t old = NoonDaysAgo(40);
    const int64_t recent = NoonDaysAgo(0);
    {
        HistoryWriter writer({dir.Path(), 30, 1000, 20ms}, reports.Sink());
        std::vector<std::thread> accounts;
        for (uint32_t uin = 1; uin <= 4; ++uin) {
            accounts.emplace_back([&writer, uin, old, recent] {
                for (int i = 0; i < 50; ++i) {
                    writer.Add(SampleRound(uin, (i % 2 ? old : recent) + i, i));
                }
            });
        }
        for (auto& account : accounts) {
            account.join();
        }
        writer.Flush();
    }
    EXPECT_EQ(reports.Taken(), std::vector<std::string> {});
    HistoryStore reader;
    std::string message;
    ASSERT_TRUE(reader.Open(dir.Path(), message)) << message;
    // The rounds of 40 days ago were dropped after their batch was written;
    // their day still sums them.
    EXPECT_EQ(reader.Rounds(0, 0, recent + 3600).size(), 100u);
    EXPECT_EQ(reader.Rounds(0, 0, old + 3600).size(), 0u);
    const auto sums = reader.Sums(0, LocalDay(old), LocalDay(recent), HistoryPeriod::Day);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0].rounds, 100);
    EXPECT_EQ(sums[1].rounds, 100);
}

TEST(HistoryWriter, AFullDiskIsSaidOnceAndTheRoundsWaitInABoundedQueue)
{
    TempDir dir;
    Reports reports;
    // SQLite's own "database or disk is full", by a page limit on the
    // writer's connection: the file may not grow past its size when opened.
    auto smallDisk = [&](HistoryStore& store, std::string& message) {
        // Without the pages its schema's steps freed: the disk is full at the
        // file's size.
        return store.Open(dir.Path(), message) &&
               store.Db().Exec("VACUUM; PRAGMA max_page_count = 1") == SQLITE_OK;
    };
    HistoryWriter writer({dir.Path(), 0, 300, 10ms}, reports.Sink(), smallDisk);
    for (int batch = 0; batch < 5; ++batch) {
        for (int i = 0; i < 100; ++i) {
            writer.Add(SampleRound(7, NoonDaysAgo(0) + batch * 100 + i, i));
        }
        writer.Flush();
    }
    const auto lines = reports.Taken();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("full"), std::string::npos) << lines[0];
    // 500 added, 300 kept waiting; the free room of the file's last pages
    // may have taken the first few.
    HistoryStore reader;
    std::string message;
    ASSERT_TRUE(reader.Open(dir.Path(), message)) << message;
    const auto written = reader.Rounds(7, 0, NoonDaysAgo(0) + 1000).size();
    EXPECT_LT(written, 100u);
    EXPECT_EQ(writer.Dropped() + written, 200u);
}

TEST(HistoryWriter, AReadOnlyFolderIsSaidOnceAndTheRoundsGoOn)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    // Root writes through any mode: the writer runs in a child that gives
    // up root first, and says by its exit status what it saw.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(10);
        }
        Reports reports;
        uint64_t dropped = 1;
        {
            HistoryWriter writer({dir.Path(), 0, 1000, 10ms}, reports.Sink());
            for (int i = 0; i < 30; ++i) {
                writer.Add(SampleRound(9, NoonDaysAgo(0) + i, i));
                writer.Flush();
            }
            dropped = writer.Dropped();
        }
        const auto lines = reports.Taken();
        const bool said = lines.size() == 1 && lines[0].find("ermission denied") != std::string::npos;
        ::_exit(said ? (dropped == 0 ? 0 : 12) : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(dir.Path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    // 10: could not give up root; 11: not said once; 12: rounds dropped.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.Names(), std::set<std::string> {});
}

TEST(HistoryWriter, AKillDuringWritesLosesAtMostTheLastSecond)
{
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Rounds numbered in their start time, stamped in milliseconds in
        // the player's gold, every 2 ms, until killed.
        HistoryWriter writer({dir.Path(), 0, 100000, 1000ms}, [](const std::string&) {});
        for (int64_t i = 0;; ++i) {
            RoundRecord record = SampleRound(3, NoonDaysAgo(0), i);
            record.startTime = i;
            record.gold = NowMs();
            writer.Add(record);
            std::this_thread::sleep_for(2ms);
        }
    }
    std::this_thread::sleep_for(3500ms);
    const int64_t killedAt = NowMs();
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    HistoryStore store;
    std::string message;
    ASSERT_TRUE(store.Open(dir.Path(), message)) << message;
    EXPECT_EQ(message, "");
    SqliteStatement check(store.Db(), "PRAGMA integrity_check");
    ASSERT_EQ(check.Step(), SQLITE_ROW);
    EXPECT_EQ(check.Text(0), "ok");
    const auto rounds = store.Rounds(3, 0, NoonDaysAgo(0) + 1);
    ASSERT_FALSE(rounds.empty());
    const auto last = std::max_element(rounds.begin(), rounds.end(), [](const auto& a, const auto& b) {
        return a.startTime < b.startTime;
    });
    // No hole, and nothing older than the last second (and the time of one
    // commit) missing.
    EXPECT_EQ(last->startTime, static_cast<int64_t>(rounds.size()) - 1);
    EXPECT_GE(last->gold, killedAt - 1500);
}

} // namespace

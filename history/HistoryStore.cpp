/*
 * Keeps rounds and their daily sums in one SQLite file. Opening creates the file if needed, checks
 * its schema version and migrates it; a file that proves unusable is set aside and the opening is
 * tried once more. Each write adds a round and updates two daily rows, the account's and the one
 * for all accounts, in a single transaction. Round queries read the rounds themselves, while sums
 * come from the daily rows and so outlive dropped rounds.
 */
#include "history/HistoryStore.h"

#include "base/PrivateFiles.h"
#include "base/UniqueFd.h"
#include "history/HistorySchema.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

std::string Stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames the database and its journal files aside, never deleting them: the
// user may want what they held.
std::string MoveAside(const std::string& path)
{
    // One stamp serves all three names, so the database and its journals stay a matching set. A
    // -wal file left behind would sit beside the new database under the name SQLite looks for.
    const std::string aside = path + "." + Stamp();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::rename((path + suffix).c_str(), (aside + suffix).c_str());
    }
    return aside;
}

// True for the failures of a file that is there but is not a database this
// program can use, as opposed to one it cannot reach.
bool Unusable(int rc)
{
    // The low byte of an extended SQLite code is its primary code: 779 (SQLITE_CORRUPT_INDEX) &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// This order is shared by BindRound, ReadRound and the insert in Write, which also refers to uin
// as ?1 and end_time as ?3. Moving a column here means changing all of them.
std::string AllColumns()
{
    std::string list = "uin, start_time, end_time, end_kind, " + HistoryCounterList();
    for (const auto& column : kRoundState) {
        list += std::string(", ") + column.name;
    }
    return list;
}

std::string Placeholders(size_t count)
{
    std::string list = "?";
    for (size_t i = 1; i < count; ++i) {
        list += ", ?";
    }
    return list;
}

// The 4 are uin, start_time, end_time and end_kind; seq is left out because the insert computes
// it.
constexpr size_t kColumnCount = 4 + kRoundCounters.size() + kRoundState.size();

void BindRound(SqliteStatement& statement, const RoundRecord& record)
{
    // SQLite numbers parameters from 1 but result columns from 0, hence the different start in
    // ReadRound.
    int index = 1;
    statement.Bind(index++, record.uin);
    statement.Bind(index++, record.startTime);
    statement.Bind(index++, record.endTime);
    statement.Bind(index++, static_cast<int64_t>(record.end));
    for (const auto& column : kRoundCounters) {
        statement.Bind(index++, record.*column.field);
    }
    for (const auto& column : kRoundState) {
        statement.Bind(index++, record.*column.field);
    }
}

RoundRecord ReadRound(const SqliteStatement& statement)
{
    RoundRecord record;
    int index = 0;
    record.uin = static_cast<uint32_t>(statement.Int(index++));
    record.startTime = statement.Int(index++);
    record.endTime = statement.Int(index++);
    record.end = static_cast<RoundEnd>(statement.Int(index++));
    for (const auto& column : kRoundCounters) {
        record.*column.field = statement.Int(index++);
    }
    for (const auto& column : kRoundState) {
        record.*column.field = statement.Int(index++);
    }
    return record;
}

std::string PeriodOf(HistoryPeriod per)
{
    switch (per) {
    // Gives the Monday that begins the week. Going back six days and then forward to a Monday,
    // unless already on one, takes Sunday 2024-01-07 to 2024-01-01 and leaves Monday 2024-01-08 as
    // it is.
    case HistoryPeriod::Week: return "date(day, '-6 days', 'weekday 1')";
    // The first seven characters of YYYY-MM-DD are the year and month.
    case HistoryPeriod::Month: return "substr(day, 1, 7)";
    case HistoryPeriod::Day: break;
    }
    return "day";
}

// Rows of uin, period, rounds and the counters in kRoundCounters' order.
std::vector<PeriodSum> ReadSums(SqliteStatement& query)
{
    std::vector<PeriodSum> sums;
    // Any result other than a row ends the loop, so an error midway returns the sums read so far,
    // with no sign of it.
    while (query.Step() == SQLITE_ROW) {
        PeriodSum sum;
        sum.uin = static_cast<uint32_t>(query.Int(0));
        sum.period = query.Text(1);
        sum.rounds = query.Int(2);
        int index = 3;
        for (const auto& column : kRoundCounters) {
            sum.totals.*column.field = query.Int(index++);
        }
        sums.push_back(std::move(sum));
    }
    return sums;
}

} // namespace

// A true result can come with a message: it is then the notice that the old file was set aside. On
// false the database is closed and the message tells why.
bool HistoryStore::Open(const std::string& folder, std::string& message)
{
    message.clear();
    const std::string path = folder + "/" + kHistoryFileName;
    int rc = OpenFile(folder, path, message);
    if (Unusable(rc)) {
        // Closed before the renames, so that SQLite no longer holds the files under their old
        // names.
        db_.Close();
        const std::string aside = MoveAside(path);
        // The second attempt reports into its own string, since message still holds the reason the
        // first one failed, which goes into the notice.
        std::string again;
        rc = OpenFile(folder, path, again);
        message = path + " was no history database this program can read (" + message + "); it was moved to " +
                  aside + " and a new one started";
        if (rc != SQLITE_OK) {
            message += ", which could not be opened either: " + again;
        }
    }
    if (rc != SQLITE_OK) {
        db_.Close();
        return false;
    }
    return true;
}

int HistoryStore::OpenFile(const std::string& folder, const std::string& path, std::string& message)
{
    {
        // Made here rather than by SQLite so that it is the user's alone from
        // the start; SQLite gives its journal files the same mode.
        UniqueFd dir(OpenFolderNoFollow(AT_FDCWD, folder.c_str()));
        UniqueFd file(dir.Valid() ? OpenPrivateFile(dir.Get(), kHistoryFileName, O_CREAT) : -1);
        if (!file.Valid()) {
            message = "cannot open " + path + ": " + OpenErrorText(errno);
            // Not one of the codes Unusable accepts, so a file that merely cannot be reached is
            // never moved aside.
            return SQLITE_CANTOPEN;
        }
    }
    int rc = db_.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    if (rc == SQLITE_OK) {
        rc = Migrate(message);
    }
    // Keeps a text already set, such as Migrate's about a newer schema, which SQLite's own error
    // would not explain.
    if (rc != SQLITE_OK && message.empty()) {
        message = db_.Error();
    }
    return rc;
}

int HistoryStore::Migrate(std::string& message)
{
    // The version is the first thing read, before anything is changed, so
    // that a file this program cannot use is moved aside as it was found.
    int from = 0;
    {
        // Finished before the journal mode changes, which it would block.
        SqliteStatement version(db_, "PRAGMA user_version");
        if (!version.Valid() || version.Step() != SQLITE_ROW) {
            return sqlite3_errcode(db_.Get());
        }
        from = static_cast<int>(version.Int(0));
    }
    if (from > kHistorySchemaVersion) {
        message = "its schema " + std::to_string(from) + " is newer than this program's " +
                  std::to_string(kHistorySchemaVersion);
        // Borrows SQLite's code for a foreign file so that Open treats a newer schema as unusable
        // and starts a new file.
        return SQLITE_NOTADB;
    }
    if (int rc = db_.Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"); rc != SQLITE_OK) {
        return rc;
    }
    return MigrateHistory(db_, from);
}

// Stores all the records or none; an empty list commits nothing and succeeds.
bool HistoryStore::Write(const std::vector<RoundRecord>& records, std::string& error)
{
    // ?1 is the uin and ?3 the end time: the next seq of the rounds that
    // ended in the same second.
    static const std::string insertRound = "INSERT INTO rounds(" + AllColumns() + ", seq) VALUES(" +
                                           Placeholders(kColumnCount) +
                                           ", (SELECT COALESCE(MAX(seq) + 1, 0) FROM rounds"
                                           " WHERE uin = ?1 AND end_time = ?3))";
    // In the update, a bare column is the stored value and excluded. the one just offered: 100
    // stored and 30 offered leave 130. The first round of a day inserts the row with a rounds
    // count of 1.
    static const std::string addDay = [] {
        std::string update;
        for (const auto& column : kRoundCounters) {
            update += std::string(", ") + column.name + " = " + column.name + " + excluded." + column.name;
        }
        return "INSERT INTO daily(uin, day, rounds, " + HistoryCounterList() +
               ") VALUES(?, date(?, 'unixepoch', 'localtime'), 1, " + Placeholders(kRoundCounters.size()) +
               ") ON CONFLICT(day, uin) DO UPDATE SET rounds = rounds + 1" + update;
    }();
    auto fail = [&] {
        // Read before the rollback, whose own result would replace the error.
        error = db_.Error();
        db_.Exec("ROLLBACK");
        return false;
    };
    // IMMEDIATE takes the write lock at once, so no other connection can add a round between the
    // reading of MAX(seq) and the insert. If it fails there is no transaction to roll back.
    if (db_.Exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        error = db_.Error();
        return false;
    }
    SqliteStatement round(db_, insertRound);
    SqliteStatement day(db_, addDay);
    if (!round.Valid() || !day.Valid()) {
        return fail();
    }
    // The account's day, then the day of all accounts together.
    auto addTo = [&](uint32_t uin, const RoundRecord& record) {
        day.Bind(1, uin);
        // The day comes from the end time, so a round running past midnight counts wholly for the
        // day it ended.
        day.Bind(2, record.endTime);
        int index = 3;
        for (const auto& column : kRoundCounters) {
            day.Bind(index++, record.*column.field);
        }
        const bool added = day.Step() == SQLITE_DONE;
        // A stepped statement must be reset before it takes new values, and this one runs twice
        // per record. The result is taken first.
        day.Reset();
        return added;
    };
    for (const auto& record : records) {
        BindRound(round, record);
        const bool inserted = round.Step() == SQLITE_DONE;
        round.Reset();
        if (!inserted || !addTo(record.uin, record) || !addTo(kAllAccounts, record)) {
            return fail();
        }
    }
    if (db_.Exec("COMMIT") != SQLITE_OK) {
        return fail();
    }
    return true;
}

bool HistoryStore::DropRoundsBefore(int64_t before, std::string& error)
{
    // Leaves the daily table alone, so the sums keep what the dropped rounds earned. A round
    // ending exactly at the limit stays.
    SqliteStatement drop(db_, "DELETE FROM rounds WHERE end_time < ?");
    if (drop.Valid()) {
        drop.Bind(1, before);
        if (drop.Step() == SQLITE_DONE) {
            return true;
        }
    }
    error = db_.Error();
    return false;
}

std::vector<RoundRecord> HistoryStore::Rounds(uint32_t uin, int64_t from, int64_t to) const
{
    // The range includes from but not to, so adjoining ranges share no round. A uin of 0 leaves
    // out the account condition and returns every account's rounds.
    SqliteStatement query(db_, "SELECT " + AllColumns() + " FROM rounds WHERE end_time >= ? AND end_time < ?" +
                                   (uin ? " AND uin = ?" : "") + " ORDER BY end_time, uin");
    std::vector<RoundRecord> rounds;
    if (!query.Valid()) {
        return rounds;
    }
    query.Bind(1, from);
    query.Bind(2, to);
    if (uin) {
        query.Bind(3, uin);
    }
    while (query.Step() == SQLITE_ROW) {
        rounds.push_back(ReadRound(query));
    }
    return rounds;
}

std::vector<PeriodSum> HistoryStore::Sums(uint32_t uin, const std::string& fromDay, const std::string& toDay,
                                          HistoryPeriod per) const
{
    const std::string period = PeriodOf(per);
    // Both days are included, unlike the range in Rounds; as YYYY-MM-DD text they compare in date
    // order. The uin is always matched, because the sums of all accounts have rows of their own.
    // Weeks or months cut by the range are summed only over the days inside it.
    SqliteStatement query(db_, "SELECT uin, " + period + " AS period, SUM(rounds), " +
                                   HistoryCounterList("SUM(", ")") +
                                   " FROM daily WHERE uin = ? AND day >= ? AND day <= ?"
                                   " GROUP BY period ORDER BY period");
    if (!query.Valid()) {
        return {};
    }
    query.Bind(1, uin);
    query.Bind(2, fromDay);
    query.Bind(3, toDay);
    return ReadSums(query);
}

std::vector<PeriodSum> HistoryStore::DaySums(const std::string& day) const
{
    // Leaves out the row for all accounts, which would count every round a second time if the
    // results were added up.
    SqliteStatement query(db_, "SELECT uin, day, rounds, " + HistoryCounterList() +
                                   " FROM daily WHERE day = ? AND uin <> ? ORDER BY uin");
    if (!query.Valid()) {
        return {};
    }
    query.Bind(1, day);
    query.Bind(2, kAllAccounts);
    return ReadSums(query);
}

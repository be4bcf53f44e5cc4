#pragma once
// history.db: the rounds of every account, one row each, and their sums per
// account and day, and of all accounts per day. One HistoryStore is one connection: the writer thread has
// its own, each reader another, and in WAL mode readers never hold up the
// writer (nor it them).

#include "history/RoundRecord.h"
#include "history/SqliteDb.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kHistoryFileName = "history.db";
// The uin under which the daily sums of all accounts together are kept.
inline constexpr uint32_t kAllAccounts = 0;

enum class HistoryPeriod { Day, Week, Month };

// The sums of a period: one account, or all of them (uin 0). `period` is the
// day "YYYY-MM-DD", the Monday its week starts on, or the month "YYYY-MM".
struct PeriodSum {
    uint32_t uin = 0;
    std::string period;
    int64_t rounds = 0;
    RoundRecord totals; // the counters only; uin, times and state stay 0
    bool operator==(const PeriodSum&) const = default;
};

class HistoryStore {
public:
    // Opens (making it, 0600, when missing) history.db in `folder` and brings
    // its schema up to date. A file that is no database, or one of a newer
    // schema than this program knows, is renamed aside (history.db.<stamp>)
    // and a new one started; `message` then says so. False with `message`
    // saying why when no database could be opened at all (a read-only
    // folder, a full disk).
    bool Open(const std::string& folder, std::string& message);
    bool IsOpen() const { return db_.Get() != nullptr; }
    const SqliteDb& Db() const { return db_; }
    SqliteDb& Db() { return db_; }

    // Writes the records and their daily sums in one transaction: all of
    // them, or (false, `error` saying why) none.
    bool Write(const std::vector<RoundRecord>& records, std::string& error);

    // Drops the rounds that ended before `before` (their daily sums stay).
    bool DropRoundsBefore(int64_t before, std::string& error);

    // The rounds of `uin` (0: of all accounts) that ended in [from, to),
    // oldest first.
    std::vector<RoundRecord> Rounds(uint32_t uin, int64_t from, int64_t to) const;
    // The sums per period of the local days [fromDay, toDay] ("YYYY-MM-DD"),
    // of `uin` or of all accounts together (0), oldest first.
    std::vector<PeriodSum> Sums(uint32_t uin, const std::string& fromDay, const std::string& toDay,
                                HistoryPeriod per) const;
    // Every account's sums of one local day ("YYYY-MM-DD"), by uin; the sums
    // of all accounts together are not among them.
    std::vector<PeriodSum> DaySums(const std::string& day) const;

private:
    int OpenFile(const std::string& folder, const std::string& path, std::string& message);
    int Migrate(std::string& message);

    SqliteDb db_;
};

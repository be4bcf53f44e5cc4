// The schema of history.db and the migrations that bring an older file up
// to date, one step per version, in PRAGMA user_version. Each step is written
// out as it was shipped and never changed afterwards: a new column comes with
// a step of its own.

#include "history/HistorySchema.h"

#include <algorithm>
#include <array>

namespace {

// Version 1: a row per round.
const char* const kSchemaV1 =
    "CREATE TABLE rounds(uin INTEGER NOT NULL, start_time INTEGER NOT NULL,"
    " end_time INTEGER NOT NULL, end_kind INTEGER NOT NULL,"
    " gold_welcome INTEGER NOT NULL DEFAULT 0,"
    " gold_tycoon INTEGER NOT NULL DEFAULT 0, gold_help INTEGER NOT NULL DEFAULT 0,"
    " gold_gift INTEGER NOT NULL DEFAULT 0, gold_reward INTEGER NOT NULL DEFAULT 0,"
    " exp_welcome INTEGER NOT NULL DEFAULT 0, exp_tycoon INTEGER NOT NULL DEFAULT 0,"
    " exp_help INTEGER NOT NULL DEFAULT 0, exp_gift INTEGER NOT NULL DEFAULT 0,"
    " exp_reward INTEGER NOT NULL DEFAULT 0,"
    " praise_welcome INTEGER NOT NULL DEFAULT 0,"
    " praise_tycoon INTEGER NOT NULL DEFAULT 0,"
    " praise_help INTEGER NOT NULL DEFAULT 0, praise_gift INTEGER NOT NULL DEFAULT 0,"
    " praise_reward INTEGER NOT NULL DEFAULT 0,"
    " gold_spent_goods INTEGER NOT NULL DEFAULT 0,"
    " gold_spent_upgrades INTEGER NOT NULL DEFAULT 0,"
    " goods_bought INTEGER NOT NULL DEFAULT 0,"
    " goods_shelved INTEGER NOT NULL DEFAULT 0,"
    " welcomes_perfect INTEGER NOT NULL DEFAULT 0,"
    " welcomes_imperfect INTEGER NOT NULL DEFAULT 0,"
    " tycoons_welcomed INTEGER NOT NULL DEFAULT 0,"
    " friends_helped INTEGER NOT NULL DEFAULT 0,"
    " shelves_upgraded INTEGER NOT NULL DEFAULT 0,"
    " reconnections INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 0,"
    " gold INTEGER NOT NULL DEFAULT 0, exp INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX rounds_by_uin ON rounds(uin, end_time);";

// Version 2: the sums per account and local day, kept by every write, so that
// charts over months read a row per day instead of every round, and rounds can
// be dropped after a while without losing what their days earned.
const char* const kMigrateTo2 =
    ""
    "CREATE TABLE daily(uin INTEGER NOT NULL, day TEXT NOT NULL, rounds INTEGER NOT NULL,"
    " gold_welcome INTEGER NOT NULL DEFAULT 0,"
    " gold_tycoon INTEGER NOT NULL DEFAULT 0, gold_help INTEGER NOT NULL DEFAULT 0,"
    " gold_gift INTEGER NOT NULL DEFAULT 0, gold_reward INTEGER NOT NULL DEFAULT 0,"
    " exp_welcome INTEGER NOT NULL DEFAULT 0, exp_tycoon INTEGER NOT NULL DEFAULT 0,"
    " exp_help INTEGER NOT NULL DEFAULT 0, exp_gift INTEGER NOT NULL DEFAULT 0,"
    " exp_reward INTEGER NOT NULL DEFAULT 0,"
    " praise_welcome INTEGER NOT NULL DEFAULT 0,"
    " praise_tycoon INTEGER NOT NULL DEFAULT 0,"
    " praise_help INTEGER NOT NULL DEFAULT 0, praise_gift INTEGER NOT NULL DEFAULT 0,"
    " praise_reward INTEGER NOT NULL DEFAULT 0,"
    " gold_spent_goods INTEGER NOT NULL DEFAULT 0,"
    " gold_spent_upgrades INTEGER NOT NULL DEFAULT 0,"
    " goods_bought INTEGER NOT NULL DEFAULT 0,"
    " goods_shelved INTEGER NOT NULL DEFAULT 0,"
    " welcomes_perfect INTEGER NOT NULL DEFAULT 0,"
    " welcomes_imperfect INTEGER NOT NULL DEFAULT 0,"
    " tycoons_welcomed INTEGER NOT NULL DEFAULT 0,"
    " friends_helped INTEGER NOT NULL DEFAULT 0,"
    " shelves_upgraded INTEGER NOT NULL DEFAULT 0,"
    " reconnections INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(day, uin)) WITHOUT ROWID;"
    "CREATE INDEX daily_by_uin ON daily(uin, day);"
    "CREATE INDEX rounds_by_time ON rounds(end_time);"
    "INSERT INTO daily SELECT uin, date(end_time, 'unixepoch', 'localtime'), COUNT(*)"
    ", SUM(gold_welcome), SUM(gold_tycoon), SUM(gold_help), SUM(gold_gift)"
    ", SUM(gold_reward), SUM(exp_welcome), SUM(exp_tycoon), SUM(exp_help)"
    ", SUM(exp_gift), SUM(exp_reward), SUM(praise_welcome), SUM(praise_tycoon)"
    ", SUM(praise_help), SUM(praise_gift), SUM(praise_reward), SUM(gold_spent_goods)"
    ", SUM(gold_spent_upgrades), SUM(goods_bought), SUM(goods_shelved)"
    ", SUM(welcomes_perfect), SUM(welcomes_imperfect), SUM(tycoons_welcomed)"
    ", SUM(friends_helped), SUM(shelves_upgraded), SUM(reconnections)"
    " FROM rounds GROUP BY uin, date(end_time, 'unixepoch', 'localtime');";

// Version 3: the rounds stored in the order of (uin, end_time), so that a
// year of one account's rounds is a run of neighbouring pages instead of a
// page per round; seq tells apart rounds of an account that ended in the
// same second. The key's columns come first: SQLite 3.40's integrity check
// misreads NOT NULL columns declared before them in a WITHOUT ROWID table.
// And a row per day for all accounts together (uin 0), kept by
// every write like the account's own, so that the charts of every account
// read a row a day.
const char* const kMigrateTo3 =
    "CREATE TABLE rounds3(uin INTEGER NOT NULL, end_time INTEGER NOT NULL,"
    " seq INTEGER NOT NULL DEFAULT 0, start_time INTEGER NOT NULL, end_kind INTEGER NOT NULL,"
    " gold_welcome INTEGER NOT NULL DEFAULT 0,"
    " gold_tycoon INTEGER NOT NULL DEFAULT 0, gold_help INTEGER NOT NULL DEFAULT 0,"
    " gold_gift INTEGER NOT NULL DEFAULT 0, gold_reward INTEGER NOT NULL DEFAULT 0,"
    " exp_welcome INTEGER NOT NULL DEFAULT 0, exp_tycoon INTEGER NOT NULL DEFAULT 0,"
    " exp_help INTEGER NOT NULL DEFAULT 0, exp_gift INTEGER NOT NULL DEFAULT 0,"
    " exp_reward INTEGER NOT NULL DEFAULT 0,"
    " praise_welcome INTEGER NOT NULL DEFAULT 0,"
    " praise_tycoon INTEGER NOT NULL DEFAULT 0,"
    " praise_help INTEGER NOT NULL DEFAULT 0, praise_gift INTEGER NOT NULL DEFAULT 0,"
    " praise_reward INTEGER NOT NULL DEFAULT 0,"
    " gold_spent_goods INTEGER NOT NULL DEFAULT 0,"
    " gold_spent_upgrades INTEGER NOT NULL DEFAULT 0,"
    " goods_bought INTEGER NOT NULL DEFAULT 0,"
    " goods_shelved INTEGER NOT NULL DEFAULT 0,"
    " welcomes_perfect INTEGER NOT NULL DEFAULT 0,"
    " welcomes_imperfect INTEGER NOT NULL DEFAULT 0,"
    " tycoons_welcomed INTEGER NOT NULL DEFAULT 0,"
    " friends_helped INTEGER NOT NULL DEFAULT 0,"
    " shelves_upgraded INTEGER NOT NULL DEFAULT 0,"
    " reconnections INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 0,"
    " gold INTEGER NOT NULL DEFAULT 0, exp INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY(uin, end_time, seq)) WITHOUT ROWID;"
    "INSERT INTO rounds3(uin, start_time, end_time, end_kind, gold_welcome, gold_tycoon, gold_help,"
    " gold_gift, gold_reward, exp_welcome, exp_tycoon, exp_help, exp_gift, exp_reward, praise_welcome,"
    " praise_tycoon, praise_help, praise_gift, praise_reward, gold_spent_goods, gold_spent_upgrades,"
    " goods_bought, goods_shelved, welcomes_perfect, welcomes_imperfect, tycoons_welcomed,"
    " friends_helped, shelves_upgraded, reconnections, level, gold, exp, seq) SELECT uin, start_time,"
    " end_time, end_kind, gold_welcome, gold_tycoon, gold_help, gold_gift, gold_reward, exp_welcome,"
    " exp_tycoon, exp_help, exp_gift, exp_reward, praise_welcome, praise_tycoon, praise_help,"
    " praise_gift, praise_reward, gold_spent_goods, gold_spent_upgrades, goods_bought, goods_shelved,"
    " welcomes_perfect, welcomes_imperfect, tycoons_welcomed, friends_helped, shelves_upgraded,"
    " reconnections, level, gold, exp, row_number() OVER (PARTITION BY uin, end_time ORDER BY rowid) -"
    " 1 FROM rounds;"
    "DROP TABLE rounds;"
    "ALTER TABLE rounds3 RENAME TO rounds;"
    "CREATE INDEX rounds_by_time ON rounds(end_time);"
    "INSERT INTO daily(uin, day, rounds, gold_welcome, gold_tycoon, gold_help, gold_gift,"
    " gold_reward, exp_welcome, exp_tycoon, exp_help, exp_gift, exp_reward, praise_welcome,"
    " praise_tycoon, praise_help, praise_gift, praise_reward, gold_spent_goods, gold_spent_upgrades,"
    " goods_bought, goods_shelved, welcomes_perfect, welcomes_imperfect, tycoons_welcomed,"
    " friends_helped, shelves_upgraded, reconnections) SELECT 0, day, SUM(rounds), SUM(gold_welcome),"
    " SUM(gold_tycoon), SUM(gold_help), SUM(gold_gift), SUM(gold_reward), SUM(exp_welcome),"
    " SUM(exp_tycoon), SUM(exp_help), SUM(exp_gift), SUM(exp_reward), SUM(praise_welcome),"
    " SUM(praise_tycoon), SUM(praise_help), SUM(praise_gift), SUM(praise_reward),"
    " SUM(gold_spent_goods), SUM(gold_spent_upgrades), SUM(goods_bought), SUM(goods_shelved),"
    " SUM(welcomes_perfect), SUM(welcomes_imperfect), SUM(tycoons_welcomed), SUM(friends_helped),"
    " SUM(shelves_upgraded), SUM(reconnections) FROM daily GROUP BY day;";

} // namespace

std::string HistoryCounterList(const std::string& before, const std::string& after)
{
    std::string list;
    for (const auto& column : kRoundCounters) {
        list += (list.empty() ? "" : ", ") + before + column.name + after;
    }
    return list;
}

const std::string& HistorySchemaV1()
{
    static const std::string sql = kSchemaV1;
    return sql;
}

int MigrateHistory(SqliteDb& db, int from, int to)
{
    // steps[v] brings a file of version v to v + 1; 0 is an empty file.
    static const std::array<const char*, kHistorySchemaVersion> steps{kSchemaV1, kMigrateTo2, kMigrateTo3};
    for (int version = from; version < std::min(to, kHistorySchemaVersion); ++version) {
        const std::string step = std::string("BEGIN IMMEDIATE;") + steps[version] +
                                 "PRAGMA user_version = " + std::to_string(version + 1) + ";COMMIT;";
        if (int rc = db.Exec(step.c_str()); rc != SQLITE_OK) {
            db.Exec("ROLLBACK;");
            return rc;
        }
    }
    return SQLITE_OK;
}

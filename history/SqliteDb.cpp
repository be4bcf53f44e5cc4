#include "history/SqliteDb.h"

int SqliteDb::Open(const std::string& path, int flags)
{
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite makes a handle even when the open fails: it holds the
        // error for Error() until Close or the next Open drops it.
        return rc;
    }
    // Writers of the two connections (the writer's and the reader's) wait
    // for each other briefly instead of failing at once.
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
    return SQLITE_OK;
}

void SqliteDb::Close()
{
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SqliteDb::Exec(const char* sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

SqliteStatement::SqliteStatement(const SqliteDb& db, const std::string& sql)
{
    if (sqlite3_prepare_v2(db.Get(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

#pragma once
// The smallest owner of SQLite's C handles: a connection and a prepared
// statement that close themselves. Everything else is SQLite's own API.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb() { Close(); }
    SqliteDb(SqliteDb&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    SqliteDb& operator=(SqliteDb&& other) noexcept
    {
        if (this != &other) {
            Close();
            db_ = std::exchange(other.db_, nullptr);
        }
        return *this;
    }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // SQLITE_OK, or the error with Error() saying why.
    int Open(const std::string& path, int flags);
    void Close();
    // Runs statements without results. SQLITE_OK or the error.
    int Exec(const char* sql);
    std::string Error() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }
    sqlite3* Get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    // Prepares sql on db; Valid() is false (db's error says why) when it
    // cannot be.
    SqliteStatement(const SqliteDb& db, const std::string& sql);
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Valid() const { return stmt_ != nullptr; }
    // Parameters count from 1, as in SQLite.
    void Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void Bind(int index, const std::string& value)
    {
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or the error.
    int Step() { return sqlite3_step(stmt_); }
    // Ready for the next Bind and Step with the same statement.
    void Reset()
    {
        if (stmt_ == nullptr) {
            return; // SQLite takes no null statement here
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // Columns count from 0, as in SQLite.
    int Columns() const { return sqlite3_column_count(stmt_); }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const
    {
        const auto* text = sqlite3_column_text(stmt_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

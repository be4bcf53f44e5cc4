#pragma once
// The schema of history.db, by version.

#include "history/RoundRecord.h"
#include "history/SqliteDb.h"

#include <string>

// The schema this program writes; older files are migrated on open.
inline constexpr int kHistorySchemaVersion = 3;

// The statements that made the first schema, kept so that a migration from it
// can be tried on a file made by them.
const std::string& HistorySchemaV1();

// Brings a database of schema `from` (0: a new, empty file) to `to`, the
// current one unless a test or benchmark wants a file as an older program
// left it, a transaction per step. SQLITE_OK or the error of the failed
// step, which leaves the file at the version before it.
int MigrateHistory(SqliteDb& db, int from, int to = kHistorySchemaVersion);

// The counters' column names "a, b, c", each written as <before>name<after>
// ("SUM(a), SUM(b)").
std::string HistoryCounterList(const std::string& before = "", const std::string& after = "");

#pragma once
// The history as text: CSV (UTF-8, a header line, a row per round or per
// period) for spreadsheets, or a table with aligned columns for a terminal.

#include "history/HistoryStore.h"

#include <string>
#include <vector>

// A header line and the rows under it, every cell already text.
using HistoryGrid = std::vector<std::vector<std::string>>;

HistoryGrid RoundsGrid(const std::vector<RoundRecord>& rounds);
HistoryGrid SumsGrid(const std::vector<PeriodSum>& sums);

std::string ToCsv(const HistoryGrid& grid);
std::string ToTable(const HistoryGrid& grid);

// Local wall time "YYYY-MM-DD HH:MM:SS" of seconds since the epoch.
std::string LocalTimeText(int64_t time);

/*
 * Turns history records into a grid of text cells, then the grid into CSV or an aligned table. A
 * grid begins with its header row, and each data row must add its cells in the header's order,
 * which both get by walking the same column lists. The two writers treat the header like any other
 * row.
 */
#include "history/HistoryExport.h"

#include <algorithm>
#include <ctime>

namespace {

// Walks kRoundCounters as AddCounterNames does, so a counter added to that list gets its heading
// and its value in the same position.
void AddCounters(std::vector<std::string>& row, const RoundRecord& record)
{
    for (const auto& column : kRoundCounters) {
        row.push_back(std::to_string(record.*column.field));
    }
}

void AddCounterNames(std::vector<std::string>& header)
{
    for (const auto& column : kRoundCounters) {
        header.emplace_back(column.name);
    }
}

// Quotes a cell only if it holds a comma, a quote or a line break, and doubles inner quotes: a"b
// becomes "a""b", while plain text passes unchanged.
std::string CsvCell(const std::string& cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (char c : cell) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

// Columns of UTF-8 text line up by characters, not bytes.
size_t Width(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte é
    // has width 1.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

} // namespace

std::string LocalTimeText(int64_t time)
{
    const auto seconds = static_cast<std::time_t>(time);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

HistoryGrid RoundsGrid(const std::vector<RoundRecord>& rounds)
{
    HistoryGrid grid(1, {"uin", "start", "end", "ended"});
    AddCounterNames(grid[0]);
    for (const auto& column : kRoundState) {
        grid[0].emplace_back(column.name);
    }
    for (const auto& record : rounds) {
        std::vector<std::string> row {std::to_string(record.uin), LocalTimeText(record.startTime),
                                      LocalTimeText(record.endTime), std::string(RoundEndName(record.end))};
        AddCounters(row, record);
        for (const auto& column : kRoundState) {
            row.push_back(std::to_string(record.*column.field));
        }
        grid.push_back(std::move(row));
    }
    return grid;
}

HistoryGrid SumsGrid(const std::vector<PeriodSum>& sums)
{
    HistoryGrid grid(1, {"uin", "period", "rounds"});
    AddCounterNames(grid[0]);
    for (const auto& sum : sums) {
        // 0 stands for all accounts together.
        std::vector<std::string> row {sum.uin ? std::to_string(sum.uin) : "all", sum.period,
                                      std::to_string(sum.rounds)};
        AddCounters(row, sum.totals);
        grid.push_back(std::move(row));
    }
    return grid;
}

std::string ToCsv(const HistoryGrid& grid)
{
    std::string text;
    for (const auto& row : grid) {
        for (size_t i = 0; i < row.size(); ++i) {
            text += (i ? "," : "") + CsvCell(row[i]);
        }
        text += "\r\n";
    }
    return text;
}

std::string ToTable(const HistoryGrid& grid)
{
    std::vector<size_t> widths;
    for (const auto& row : grid) {
        // Only ever grows, so a row shorter than an earlier one keeps the widths already found.
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], Width(row[i]));
        }
    }
    std::string text;
    for (const auto& row : grid) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            // Padding goes before the text, which aligns cells to the right: "7" in a column of
            // width 4 gets three spaces. The subtraction cannot wrap, because the first pass made
            // each width at least that of its widest cell.
            line += (i ? "  " : "") + std::string(widths[i] - Width(row[i]), ' ') + row[i];
        }
        text += line + "\n";
    }
    return text;
}

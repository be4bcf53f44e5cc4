/*
 * Checks how history grids become text, from records and sums to rows of cells and from there to
 * CSV or an aligned table. Sample rounds with distinct numbers show whether each value stands
 * under its own heading. The output is cut at its line endings, so these are checked along with
 * the cells.
 */
#include "history/HistoryExport.h"
#include "tests/history/HistoryFixtures.h"

#include <gtest/gtest.h>

namespace {

// Text after the last ending is dropped, so an output whose final line is not ended comes back one
// line short.
std::vector<std::string> Lines(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    for (size_t at = 0, next; (next = text.find(end, at)) != std::string::npos; at = next + end.size()) {
        lines.push_back(text.substr(at, next - at));
    }
    return lines;
}

TEST(HistoryExport, CsvHasAHeaderAndARowPerRoundInTheHeadersOrder)
{
    const int64_t noon = NoonDaysAgo(0);
    RoundRecord round = SampleRound(10001, noon, 1, RoundEnd::WaitTimeout);
    const auto lines = Lines(ToCsv(RoundsGrid({round})), "\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 46), "uin,start,end,ended,gold_welcome,gold_tycoon,g");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 15), ",level,gold,exp");
    // The header names each number where it stands: the first counter and
    // the player's experience at the end.
    EXPECT_EQ(lines[1], "10001," + LocalTimeText(noon - 600) + "," + LocalTimeText(noon) + ",wait time-out," +
                            [&] {
                                std::string numbers;
                                // Seed 1 starts the sample's numbers at 101, counters first and
                                // player state after them, so 28 columns run up to 128.
                                for (int64_t v = 101; v <= 128; ++v) {
                                    numbers += std::to_string(v) + (v < 128 ? "," : "");
                                }
                                return numbers;
                            }());
}

TEST(HistoryExport, CellsAreQuotedOnlyWhenTheyMustBe)
{
    const HistoryGrid grid {{"plain", "a,b", "say \"hi\"", "两行\n文字"}};
    EXPECT_EQ(ToCsv(grid), "plain,\"a,b\",\"say \"\"hi\"\"\",\"两行\n文字\"\r\n");
}

TEST(HistoryExport, DaySumsNameAllAccountsAndTheTableLinesUpByCharacters)
{
    PeriodSum all;
    all.period = "2026-03-02";
    all.rounds = 24;
    all.totals.goldWelcome = 5000;
    const auto grid = SumsGrid({all});
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[1][0], "all");
    EXPECT_EQ(grid[1][3], "5000");

    // The first column is three characters wide although its heading takes nine bytes in UTF-8, so
    // "ab" gets one space before it. Two spaces part the columns.
    const auto table = Lines(ToTable({{"名字们", "n"}, {"ab", "100"}}), "\n");
    EXPECT_EQ(table, (std::vector<std::string> {"名字们    n", " ab  100"}));
}

} // namespace

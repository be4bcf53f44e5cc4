/*
 * Tests the history command from both ends: the words of a command line parsed into Options, and a
 * filled-in request run against a real history.db. RunHistory is given no path and looks in the
 * working folder, so the running half goes through RunIn, which moves the whole process there and
 * back. Rounds are written through HistoryStore first, then the CSV text is checked by fragments
 * and line counts.
 */
#include "app/HistoryCommand.h"
#include "app/Options.h"
#include "history/HistoryStore.h"
#include "tests/history/HistoryFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

namespace {

// Puts the program name and the command in front, so a case lists only the words after "history"
// and the parser still sees an argv of the usual shape.
std::optional<Options> Parse(std::vector<const char*> words, std::string& error)
{
    words.insert(words.begin(), {"vendra", "history"});
    return ParseOptions(static_cast<int>(words.size()), words.data(), error);
}

TEST(HistoryCommand, BadArgumentsAreRefusedWithWhatIsWrong)
{
    const struct {
        std::vector<const char*> words;
        const char* error;
    } cases[] = {
        {{"--uin", "123"}, "history: --uin 123: a QQ number is a whole number above 10000"},
        {{"--from", "2026-02-30"}, "history: --from 2026-02-30: a day is written YYYY-MM-DD"},
        {{"--to", "2026-3-1"}, "history: --to 2026-3-1: a day is written YYYY-MM-DD"},
        {{"--from", "2026-03-02", "--to", "2026-03-01"}, "history: --to 2026-03-01 is before --from 2026-03-02"},
        {{"--per", "week"}, "history: --per week: round or day"},
        {{"--format", "json"}, "history: --format json: csv or table"},
        {{"--speed", "2"}, "history: unknown option --speed"},
        {{"--uin"}, "history: --uin needs a value"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.words, error));
        // Only the expected length is compared, so a message may go on after it. An empty error
        // still fails, since its prefix is empty too.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    }
    std::string error;
    // 2024 is a leap year, so this February 29 is a real day, unlike the February 30 refused
    // above.
    const auto options = Parse({"--uin", "10001", "--from", "2024-02-29", "--per", "day", "--format", "table"}, error);
    ASSERT_TRUE(options && options->history) << error;
    EXPECT_EQ(options->history->uin, 10001u);
    EXPECT_EQ(options->history->from, "2024-02-29");
    EXPECT_TRUE(options->history->perDay);
    EXPECT_TRUE(options->history->table);
}

// Runs the command in `folder` as the program would in its working folder.
int RunIn(const std::string& folder, const HistoryRequest& request, std::string& out, std::string& err)
{
    char before[4096];
    // The old folder is read before the change; if either call fails the command is not run, and
    // -1 stays apart from the 0 and 1 the tests expect of it.
    if (!::getcwd(before, sizeof before) || ::chdir(folder.c_str()) != 0) {
        return -1;
    }
    std::ostringstream outStream, errStream;
    const int status = RunHistory(request, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    // Going back matters even when the command failed: the temporary folder is removed later, and
    // relative paths of later tests start from here.
    return ::chdir(before) == 0 ? status : -1;
}

TEST(HistoryCommand, ExportsTheRoundsOfTheDaysAskedForAsCsv)
{
    TempDir dir;
    std::string out, err;
    EXPECT_EQ(RunIn(dir.Path(), {}, out, err), 1);
    EXPECT_NE(err.find("there is no history.db"), std::string::npos) << err;
    // Asking for a history that does not exist must not leave an empty database behind.
    EXPECT_EQ(dir.Names(), std::set<std::string> {});

    const int64_t yesterday = NoonDaysAgo(1), today = NoonDaysAgo(0);
    {
        // The store lives in this block only, so it is gone before the command opens the same
        // folder.
        HistoryStore store;
        std::string message;
        ASSERT_TRUE(store.Open(dir.Path(), message)) << message;
        ASSERT_TRUE(store.Write({SampleRound(10001, yesterday, 1), SampleRound(10002, today, 2),
                                 SampleRound(10001, today + 60, 3, RoundEnd::Stopped)},
                                message))
            << message;
    }
    HistoryRequest request;
    request.uin = 10001;
    // Both ends are the same day, so the range includes its last day: a half-open range would
    // export nothing.
    request.from = request.to = LocalDay(today);
    ASSERT_EQ(RunIn(dir.Path(), request, out, err), 0) << err;
    const auto header = out.substr(0, out.find("\r\n"));
    EXPECT_EQ(header.substr(0, 20), "uin,start,end,ended,");
    // The 2 skips the CR LF after the header, so this is the start of the first round's line.
    EXPECT_EQ(out.substr(header.size() + 2, 6), "10001,");
    EXPECT_NE(out.find(",stopped,"), std::string::npos);
    // Only today's round of 10001: a header and one line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);

    request = {};
    request.perDay = true;
    ASSERT_EQ(RunIn(dir.Path(), request, out, err), 0) << err;
    // Without a uin the day lines add up the accounts under "all": one round yesterday, and two
    // today, one each of 10002 and 10001. The leading line break ties the match to the start of a
    // line.
    EXPECT_NE(out.find("\r\nall," + LocalDay(yesterday) + ",1,"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\nall," + LocalDay(today) + ",2,"), std::string::npos) << out;
}

} // namespace

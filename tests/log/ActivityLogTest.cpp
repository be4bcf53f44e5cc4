/*
 * Checks the activity log against a real temporary folder and then the channel that passes lines
 * on to a panel. The fixture tests open a log for account 12345678 in a fresh directory, with a
 * clock that moves only when the test advances it, append lines, and compare the returned text,
 * the bytes in the file and the failure text. A line reaches the file only after a successful
 * Open, but Append returns the stamped line either way. TakeFailure hands over a pending failure
 * once and clears it.
 */
#include "base/Clock.h"
#include "config/ActivityLog.h"
#include "base/LogChannel.h"
#include "tests/support/FailingFileOps.h"
#include "tests/support/RecordingPanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// 2012-05-01 09:05:07 UTC.
constexpr int64_t kMorningMs = 1'335'863'107'000;

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps each CR LF pair as it stands in the file. A file that cannot be opened
    // reads as an empty string, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ActivityLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected stamps and the date in the file name are written for UTC, so the zone is
        // fixed for the whole process before a log formats a time; tzset makes the C library take
        // up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        std::string pattern = (fs::temp_directory_path() / "kestrune-log-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // string holds the real name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        workDir = pattern;
    }
    void TearDown() override { fs::remove_all(workDir); }

    fs::path LogPath() const { return workDir / "logs" / "12345678" / "2012-05-01.txt"; }
    // Failure texts name the file relative to the folder given to Open, so the expected text does
    // not depend on the random directory name.
    static constexpr const char* kName = "logs/12345678/2012-05-01.txt";

    fs::path workDir;
    ManualClock clock{kMorningMs};
};

} // namespace

TEST_F(ActivityLogFile, LinesAreStampedAndAppendedInOrderWithCrLf)
{
    ActivityLog log(clock);
    ASSERT_EQ(log.Open(workDir.string(), 12345678), 0);
    EXPECT_EQ(log.Append("欢迎使用"), "[09:05:07] 欢迎使用");
    // Five hours in milliseconds, so 09:05:07 becomes 14:05:07: a line carries the time of its
    // Append, not of Open.
    clock.Advance(3'600'000 * 5);
    log.Append("A");
    // An empty text still makes a line: stamp, one space, CR LF.
    log.Append("");
    EXPECT_EQ(ReadFile(LogPath()), "[09:05:07] 欢迎使用\r\n[14:05:07] A\r\n[14:05:07] \r\n");
}

TEST_F(ActivityLogFile, ASecondOpeningTheSameDayAppends)
{
    {
        ActivityLog first(clock);
        ASSERT_EQ(first.Open(workDir.string(), 12345678), 0);
        first.Append("one");
    }
    // One minute later is still the same day, so the second log gets the same file name; an
    // opening that truncated would lose "one".
    clock.Advance(60'000);
    ActivityLog second(clock);
    ASSERT_EQ(second.Open(workDir.string(), 12345678), 0);
    second.Append("two");
    EXPECT_EQ(ReadFile(LogPath()), "[09:05:07] one\r\n[09:06:07] two\r\n");
}

TEST_F(ActivityLogFile, AccountFolderThatIsAPlainFileMeansNoFileButLinesStillCome)
{
    // The parent must exist first, because an ofstream creates files but no folders.
    fs::create_directory(workDir / "logs");
    std::ofstream(workDir / "logs" / "12345678") << "not a folder";
    ActivityLog log(clock);
    EXPECT_EQ(log.Open(workDir.string(), 12345678), -1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.TakeFailure(), std::string(kName) + ": cannot be opened: Not a directory");
    // The first TakeFailure cleared the text, so a caller polling after each line reports one
    // failure once.
    EXPECT_EQ(log.TakeFailure(), "") << "told once";
    EXPECT_EQ(log.Append("still shown"), "[09:05:07] still shown");
    EXPECT_EQ(ReadFile(workDir / "logs" / "12345678"), "not a folder");
}

mode_t ModeOf(const fs::path& path)
{
    // lstat looks at the entry itself, so a link would not pass with its target's mode. The mask
    // drops the file type but keeps the setuid, setgid and sticky bits, so one of those set by
    // mistake fails the comparison as well.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST_F(ActivityLogFile, FoldersAndFileArePrivateAlsoWhenAnOlderBuildMadeThemOpen)
{
    // The first round lets Open create everything; the second starts from folders at 0755 and a
    // file at 0644, which must be tightened without losing the old line.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "made open before" : "made here");
        fs::remove_all(workDir / "logs");
        if (older) {
            fs::create_directories(LogPath().parent_path());
            std::ofstream(LogPath()) << "old line\r\n";
            for (const fs::path& path : {workDir / "logs", LogPath().parent_path()})
                ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
            // An explicit chmod sets the starting mode whatever the umask of the process is.
            ASSERT_EQ(::chmod(LogPath().c_str(), 0644), 0);
        }
        ActivityLog log(clock);
        ASSERT_EQ(log.Open(workDir.string(), 12345678), 0);
        log.Append("A");
        EXPECT_EQ(ModeOf(workDir / "logs"), 0700u);
        EXPECT_EQ(ModeOf(LogPath().parent_path()), 0700u);
        EXPECT_EQ(ModeOf(LogPath()), 0600u);
        EXPECT_EQ(ReadFile(LogPath()), std::string(older ? "old line\r\n" : "") + "[09:05:07] A\r\n");
    }
}

TEST_F(ActivityLogFile, ALinkPlantedAnywhereOnThePathIsRefusedNeverWrittenThrough)
{
    // Each link points into `elsewhere`, where nothing may be written.
    const fs::path elsewhere = workDir / "elsewhere";
    const struct {
        const char* what;
        fs::path link;
        fs::path target;
    } cases[] = {
        {"logs", workDir / "logs", elsewhere},
        {"account folder", workDir / "logs" / "12345678", elsewhere},
        {"log file", LogPath(), elsewhere / "victim.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all on a link deletes the link and not its target, so `elsewhere` needs its own
        // removal before it is rebuilt with one file.
        fs::remove_all(workDir / "logs");
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "victim.txt") << "victim";
        fs::create_directories(c.link.parent_path());
        fs::create_symlink(c.target, c.link);

        ActivityLog log(clock);
        EXPECT_EQ(log.Open(workDir.string(), 12345678), -1);
        EXPECT_EQ(log.Append("line"), "[09:05:07] line");
        // The text from Open is still pending here: the Append in between had no file to write to
        // and did not replace it.
        EXPECT_EQ(log.TakeFailure(), std::string(kName) + ": cannot be opened: a symbolic link is in its place, "
                                                          "and links are not followed");
        EXPECT_EQ(ReadFile(elsewhere / "victim.txt"), "victim");
        // An unchanged victim.txt is not enough for the two folder links: following "logs" would
        // create elsewhere/12345678 beside it and make the count 2.
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(elsewhere))
            ++entries;
        EXPECT_EQ(entries, 1u) << "nothing was made in the link's target";
    }
}

TEST_F(ActivityLogFile, AFailingWriteIsToldOnceUntilAWriteSucceedsAgain)
{
    FailingFileOps disk(FailingFileOps::Step::None);
    ActivityLog log(clock, disk);
    ASSERT_EQ(log.Open(workDir.string(), 12345678), 0);
    log.Append("A");
    EXPECT_EQ(log.TakeFailure(), "");

    // The log works through this same object, so the change takes effect with the next Append,
    // without reopening.
    disk.failing = FailingFileOps::Step::Write;
    EXPECT_EQ(log.Append("B"), "[09:05:07] B") << "the line still reaches the list";
    EXPECT_EQ(log.TakeFailure(), std::string(kName) + ": cannot be written: No space left on device");
    log.Append("C");
    EXPECT_EQ(log.TakeFailure(), "") << "not once per line";

    // The successful write of "D" ends the silence that began with "B", so the failure of "E"
    // counts as new and is told again.
    disk.failing = FailingFileOps::Step::None;
    log.Append("D");
    EXPECT_EQ(log.TakeFailure(), "");
    disk.failing = FailingFileOps::Step::Write;
    log.Append("E");
    EXPECT_NE(log.TakeFailure(), "") << "the disk filled up again";
}

TEST_F(ActivityLogFile, ConcurrentWritersNeverInterleaveWithinALine)
{
    ActivityLog log(clock);
    ASSERT_EQ(log.Open(workDir.string(), 12345678), 0);
    const std::string longText(3000, 'x');
    std::vector<std::thread> writers;
    // The writer number is copied because the loop variable changes while the threads run; the log
    // and the text are taken by reference and outlive the joins below.
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i)
                log.Append(std::to_string(w) + longText);
        });
    for (auto& writer : writers)
        writer.join();

    std::istringstream lines(ReadFile(LogPath()));
    std::string line;
    int count = 0;
    while (std::getline(lines, line, '\n')) {
        ++count;
        // The stamp with its space takes 11 characters, the writer digit 1, the text 3000 and the
        // CR 1, so 3013; getline has removed the LF. A torn or merged line has another length, and
        // stopping here also keeps substr(12) within the string.
        ASSERT_EQ(line.size(), 11 + 1 + longText.size() + 1) << count;
        EXPECT_EQ(line.substr(12), longText + "\r") << count;
    }
    EXPECT_EQ(count, 200);
}

TEST(LogChannel, ForwardsToThePanelAndDropsWithoutOne)
{
    RecordingPanel panel;
    LogChannel channel;
    // Without a panel a line is discarded, not queued: "dropped" does not turn up once the panel
    // is set.
    channel.Write("dropped");
    channel.SetPanel(&panel);
    channel.Write("登录成功");
    channel.Writef("命令: 0x%x %d", 0x401, -7);
    channel.SetPanel(nullptr);
    channel.Write("dropped too");
    EXPECT_EQ(panel.Lines(), (std::vector<std::string>{"登录成功", "命令: 0x401 -7"}));
}

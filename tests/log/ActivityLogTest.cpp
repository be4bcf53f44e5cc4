#include "base/Clock.h"
#include "config/ActivityLog.h"
#include "base/LogChannel.h"
#include "tests/support/RecordingPanel.h"

#include <gtest/gtest.h>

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
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ActivityLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        std::string pattern = (fs::temp_directory_path() / "kestrune-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        workDir = pattern;
    }
    void TearDown() override { fs::remove_all(workDir); }

    fs::path LogPath() const { return workDir / "logs" / "12345678" / "2012-05-01.txt"; }

    fs::path workDir;
    ManualClock clock{kMorningMs};
};

} // namespace

TEST_F(ActivityLogFile, LinesAreStampedAndAppendedInOrderWithCrLf)
{
    ActivityLog log(clock);
    ASSERT_EQ(log.Open(workDir.string(), 12345678), 0);
    EXPECT_EQ(log.Append("欢迎使用"), "[09:05:07] 欢迎使用");
    clock.Advance(3'600'000 * 5);
    log.Append("A");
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
    clock.Advance(60'000);
    ActivityLog second(clock);
    ASSERT_EQ(second.Open(workDir.string(), 12345678), 0);
    second.Append("two");
    EXPECT_EQ(ReadFile(LogPath()), "[09:05:07] one\r\n[09:06:07] two\r\n");
}

TEST_F(ActivityLogFile, AccountFolderThatIsAPlainFileMeansNoFileButLinesStillCome)
{
    fs::create_directory(workDir / "logs");
    std::ofstream(workDir / "logs" / "12345678") << "not a folder";
    ActivityLog log(clock);
    EXPECT_EQ(log.Open(workDir.string(), 12345678), -1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Append("still shown"), "[09:05:07] still shown");
    EXPECT_EQ(ReadFile(workDir / "logs" / "12345678"), "not a folder");
}

TEST_F(ActivityLogFile, ConcurrentWritersNeverInterleaveWithinALine)
{
    ActivityLog log(clock);
    ASSERT_EQ(log.Open(workDir.string(), 12345678), 0);
    const std::string longText(3000, 'x');
    std::vector<std::thread> writers;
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
        ASSERT_EQ(line.size(), 11 + 1 + longText.size() + 1) << count;
        EXPECT_EQ(line.substr(12), longText + "\r") << count;
    }
    EXPECT_EQ(count, 200);
}

TEST(LogChannel, ForwardsToThePanelAndDropsWithoutOne)
{
    RecordingPanel panel;
    LogChannel channel;
    channel.Write("dropped");
    channel.SetPanel(&panel);
    channel.Write("登录成功");
    channel.Writef("命令: 0x%x %d", 0x401, -7);
    channel.SetPanel(nullptr);
    channel.Write("dropped too");
    EXPECT_EQ(panel.Lines(), (std::vector<std::string>{"登录成功", "命令: 0x401 -7"}));
}

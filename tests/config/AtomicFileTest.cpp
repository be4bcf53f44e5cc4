/*
 * Checks the two ways of putting a file in place: Commit replaces whatever stands at the path,
 * Create refuses if anything does. Each case works in its own temporary folder and lists it
 * afterwards, which shows that no helper file stays behind.
 */
#include "config/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

// Uses lstat, so a link left in the file's place would show its own mode and not its target's.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(AtomicFileTest, CommitReplacesTheFileAndKeepsItsModeNarrowedToTheOneAskedFor)
{
    const struct {
        // The result is the bits both modes share: 0644 with 0600 gives 0600, 0400 with 0600 stays
        // 0400, and 0640 with 0644 stays 0640.
        mode_t old, asked, expected;
    } cases[] = {
        {0644, 0600, 0600}, // a shipped file that others could read becomes private
        {0400, 0600, 0400}, // a file the user made read-only stays so
        {0640, 0644, 0640},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("config.xml");
        WriteFile(path, "first");
        ASSERT_EQ(::chmod(path.c_str(), c.old), 0);
        ASSERT_EQ(AtomicFile(path).Commit("second", c.asked), 0);
        EXPECT_EQ(ReadFile(path), "second");
        EXPECT_EQ(ModeOf(path), c.expected) << std::oct << c.old;
        EXPECT_EQ(dir.Names(), std::set<std::string>{"config.xml"});
    }
}

TEST(AtomicFileTest, ALinkInTheFilesPlaceIsReplacedNeverWrittenThrough)
{
    TempDir dir;
    const std::string victim = dir.File("victim");
    const std::string path = dir.File("config.xml");
    WriteFile(victim, "someone else's");
    ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);

    // This must come before the Commit below, which takes the link away.
    EXPECT_EQ(AtomicFile(path).Create("key", 0600), -1) << "a link counts as a file that exists";
    ASSERT_EQ(AtomicFile(path).Commit("mine"), 0);
    EXPECT_EQ(ReadFile(victim), "someone else's");
    EXPECT_EQ(ModeOf(victim), 0666u);
    EXPECT_EQ(ReadFile(path), "mine");
    EXPECT_EQ(ModeOf(path), 0600u) << "neither the link's nor its target's mode";
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"config.xml", "victim"}));
}

TEST(AtomicFileTest, CreateNeverOverwritesAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.File("password.key");
    ASSERT_EQ(AtomicFile(path).Create("mine", 0600), 0);
    EXPECT_EQ(AtomicFile(path).Create("theirs", 0600), -1);
    // The reason tells a file that was already there from a write that failed.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(path), "mine");
    EXPECT_EQ(dir.Names(), std::set<std::string>{"password.key"});
}

} // namespace

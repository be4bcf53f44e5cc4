#include "config/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

TEST(AtomicFileTest, CommitReplacesTheFileAndKeepsItsMode)
{
    TempDir dir;
    const std::string path = dir.File("config.xml");
    ASSERT_EQ(AtomicFile(path).Commit("first", 0640), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(AtomicFile(path).Commit("second"), 0);
    EXPECT_EQ(ReadFile(path), "second");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"config.xml"});
}

TEST(AtomicFileTest, CreateNeverOverwritesAnExistingFile)
{
    TempDir dir;
    const std::string path = dir.File("password.key");
    ASSERT_EQ(AtomicFile(path).Create("mine", 0600), 0);
    EXPECT_EQ(AtomicFile(path).Create("theirs", 0600), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(path), "mine");
    EXPECT_EQ(dir.Names(), std::set<std::string>{"password.key"});
}

} // namespace

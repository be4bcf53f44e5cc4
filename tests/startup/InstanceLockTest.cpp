/*
 * Checks that a folder admits one holder of the instance lock at a time and that the lock file
 * itself is handled with care. Locks are taken on temporary folders within one process, released
 * by destroying the holder, and taken again.
 */
#include "startup/InstanceLock.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

TEST(InstanceLockTest, ASecondProgramOnTheSameFolderIsRefusedUntilTheFirstEnds)
{
    TempDir dir;
    TempDir other;
    std::string error;
    // Held in an optional so that reset() can destroy the lock, and so release it, while the other
    // locks stay in scope.
    std::optional<InstanceLock> first(std::in_place);
    ASSERT_EQ(first->Acquire(dir.File(""), error), 0) << error;

    // flock belongs to the open file, so a second opening in this process
    // meets the lock as a second program would.
    InstanceLock second;
    EXPECT_EQ(second.Acquire(dir.File(""), error), -1);
    EXPECT_EQ(error, InstanceLock::kAlreadyRunning);
    InstanceLock elsewhere;
    EXPECT_EQ(elsewhere.Acquire(other.File(""), error), 0) << "another folder is another program's";

    first.reset();
    InstanceLock third;
    EXPECT_EQ(third.Acquire(dir.File(""), error), 0) << error;
    struct stat st {};
    ASSERT_EQ(::stat(dir.File(InstanceLock::kFileName).c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(InstanceLockTest, ALinkInTheLockFilesPlaceIsRefused)
{
    TempDir dir;
    const std::string victim = dir.File("victim");
    WriteFile(victim, "victim");
    ASSERT_EQ(::symlink(victim.c_str(), dir.File(InstanceLock::kFileName).c_str()), 0);
    InstanceLock lock;
    std::string error;
    EXPECT_EQ(lock.Acquire(dir.File(""), error), -1);
    EXPECT_NE(error.find("vendra.lock: cannot be opened: a symbolic link is in its place"), std::string::npos)
        << error;
    // The link's target must be neither emptied nor written to by the refused attempt.
    EXPECT_EQ(ReadFile(victim), "victim");
}

} // namespace

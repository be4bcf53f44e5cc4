#include "logic/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(WorkerThread, BoundedWaitGivesUpWhileTheBodyRunsAndALaterWaitCollectsIt)
{
    std::atomic<bool> release{false};
    std::atomic<int> pumped{0};
    WorkerThread thread;
    ASSERT_TRUE(thread.Start([&] {
        while (!release)
            std::this_thread::yield();
    }));
    EXPECT_FALSE(thread.Start([] {})) << "one scan thread at a time";
    EXPECT_FALSE(thread.WaitPumping([&] { ++pumped; }, 5));
    EXPECT_EQ(pumped.load(), 5);
    EXPECT_TRUE(thread.Running());

    // The body needs the waiting side's event loop to finish, as a scan
    // thread's synchronous window call does: the unbounded wait serves it.
    EXPECT_TRUE(thread.WaitPumping([&] { release = true; }, 0));
    EXPECT_FALSE(thread.Running());
    EXPECT_TRUE(thread.Start([] {})) << "a new scan may start once the old one ended";
    EXPECT_TRUE(thread.WaitPumping(nullptr, 0));
}

#include "logic/ScanActivity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ScanActivity, BoundedWaitGivesUpWhileTheScanRunsAndALaterWaitSeesItsEnd)
{
    std::atomic<bool> release{false};
    std::atomic<int> pumped{0};
    ScanActivity scan;
    ASSERT_TRUE(scan.Begin());
    std::thread worker([&] {
        while (!release)
            std::this_thread::yield();
        scan.End();
    });
    EXPECT_FALSE(scan.Begin()) << "one scan at a time";
    EXPECT_FALSE(scan.WaitPumping([&] { ++pumped; }, 5));
    EXPECT_EQ(pumped.load(), 5);
    EXPECT_TRUE(scan.Active());

    // The scan needs the waiting side's event loop to finish, as a scan's
    // synchronous window call does: the unbounded wait serves it.
    EXPECT_TRUE(scan.WaitPumping([&] { release = true; }, 0));
    worker.join();
    EXPECT_FALSE(scan.Active());
    EXPECT_TRUE(scan.Begin()) << "a new scan may start once the old one ended";
}

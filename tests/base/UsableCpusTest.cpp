// The CPUs the pools are sized from: the affinity the process was given
// and its control group's quota, under cgroup v2 and v1, parents included.

#include "base/UsableCpus.h"

#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(UsableCpus, QuotaTexts)
{
    struct Case {
        const char* text;
        std::optional<int> cpus;
    };
    const Case cases[] = {
        {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000", 1}, {"max 100000\n", std::nullopt},
        {"", std::nullopt},     {"100000", std::nullopt}, {"-1 100000", std::nullopt}, {"x 100000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpu_limits::FromCpuMax(c.text), c.cpus) << c.text;
    EXPECT_EQ(cpu_limits::FromCfs("400000\n", "100000\n"), 4);
    EXPECT_EQ(cpu_limits::FromCfs("-1\n", "100000\n"), std::nullopt);
}

TEST(UsableCpus, TheSmallestQuotaOfTheGroupAndItsParents)
{
    TempDir root;
    // v2: the group has none of its own, its parent allows 3 CPUs.
    Write(root.File("kestrune.slice/cpu.max"), "300000 100000\n");
    Write(root.File("kestrune.slice/shard-1.service/cpu.max"), "max 100000\n");
    EXPECT_EQ(cpu_limits::CgroupQuota("0::/kestrune.slice/shard-1.service\n", root.File("")), 3);
    EXPECT_EQ(cpu_limits::CgroupQuota("0::/elsewhere\n", root.File("")), std::nullopt);
    // v1: the cpu controller's own hierarchy, named with its siblings.
    Write(root.File("cpu,cpuacct/pod/cpu.cfs_quota_us"), "200000\n");
    Write(root.File("cpu,cpuacct/pod/cpu.cfs_period_us"), "100000\n");
    EXPECT_EQ(cpu_limits::CgroupQuota("4:memory:/pod\n2:cpu,cpuacct:/pod\n", root.File("")), 2);
    EXPECT_EQ(cpu_limits::CgroupQuota("4:memory:/pod\n", root.File("")), std::nullopt);
}

TEST(UsableCpus, FollowsTheAffinityGiven)
{
    // The affinity is the calling thread's: a thread of its own is pinned.
    int pinned = 0, all = 0;
    std::thread([&] {
        all = UsableCpus();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        pinned = UsableCpus();
    }).join();
    EXPECT_EQ(pinned, 1);
    EXPECT_GE(all, 1);
    EXPECT_LE(all, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

#pragma once
// How many CPUs this process may keep busy: the CPUs its affinity allows,
// fewer when its control group's CPU quota is smaller (a container given
// two CPUs of a larger host). Pools are sized from it, not from every CPU
// the host has.

#include <optional>
#include <string>
#include <string_view>

// The CPUs the process may run on and its quota allows; at least 1.
int UsableCpus();

namespace cpu_limits {

// CPUs in the quota of a cgroup v2 "cpu.max" text ("200000 100000" is 2,
// a part rounded up); none for "max" or a text that does not read.
std::optional<int> FromCpuMax(std::string_view text);
// The same from cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us; none
// for a quota of -1.
std::optional<int> FromCfs(std::string_view quota, std::string_view period);
// The smallest quota of the process's control group and its parents, read
// from /proc/self/cgroup's text with the cgroup file systems under root
// ("/sys/fs/cgroup" on a running system); none when no quota is set.
std::optional<int> CgroupQuota(std::string_view procSelfCgroup, const std::string& root);

} // namespace cpu_limits

/*
 * Finds how many CPUs are usable by starting from the affinity mask and lowering that count to the
 * control group's quota. UsableCpus passes the text of /proc/self/cgroup to CgroupQuota, which
 * walks from each named folder up to the root of its hierarchy and keeps the smallest quota it
 * meets. A missing file, an unreadable number and an unlimited quota all travel as an empty
 * optional, which Smaller treats as no limit, so they never reduce the result.
 */
#include "base/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

std::optional<long long> Number(std::string_view text)
{
    // Kernel files end in a newline, which would fail the check below that the number fills the
    // whole text.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> Cpus(std::optional<long long> quota, std::optional<long long> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    // Rounds up: 150000 over 100000 gives 249999 / 100000 = 2, and 50000 over 100000 gives 1.
    return static_cast<int>(std::max(1LL, (*quota + *period - 1) / *period));
}

std::optional<int> Smaller(std::optional<int> a, std::optional<int> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

// Kernel files report no size, so they are read as streams.
std::optional<std::string> Read(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quota of the folder and of every folder above it up to base.
template <class QuotaOf>
std::optional<int> SmallestUpwards(const std::string& base, std::string path, QuotaOf quotaOf)
{
    std::optional<int> smallest;
    for (;;) {
        smallest = Smaller(smallest, quotaOf(base + path));
        // The root is tested after its quota is read, so "/a/b" reads /a/b, then /a, then / and
        // stops.
        if (path.empty() || path == "/")
            return smallest;
        const size_t slash = path.rfind('/');
        // A path without any slash also becomes "/", so the loop ends for every input.
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

bool NamesCpuController(std::string_view controllers)
{
    for (size_t start = 0; start <= controllers.size();) {
        const size_t comma = std::min(controllers.find(',', start), controllers.size());
        // Compares whole names: "cpu,cpuacct" matches, while "cpuset" and "cpuacct" alone do not.
        if (controllers.substr(start, comma - start) == "cpu")
            return true;
        start = comma + 1;
    }
    return false;
}

} // namespace

namespace cpu_limits {

std::optional<int> FromCpuMax(std::string_view text)
{
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    return Cpus(Number(text.substr(0, space)), Number(text.substr(space + 1)));
}

std::optional<int> FromCfs(std::string_view quota, std::string_view period)
{
    return Cpus(Number(quota), Number(period));
}

std::optional<int> CgroupQuota(std::string_view procSelfCgroup, const std::string& root)
{
    std::optional<int> quota;
    // Lines "id:controllers:path"; "0::path" is the unified (v2) hierarchy.
    for (size_t start = 0; start < procSelfCgroup.size();) {
        const size_t end = std::min(procSelfCgroup.find('\n', start), procSelfCgroup.size());
        const std::string_view line = procSelfCgroup.substr(start, end - start);
        // Advanced before the line is checked, so that skipping a malformed line still moves on.
        start = end + 1;
        const size_t first = line.find(':');
        // A missing first colon is passed on as npos, because npos + 1 would wrap to 0 and search
        // from the start.
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(line.substr(second + 1));
        if (controllers.empty()) {
            quota = Smaller(quota, SmallestUpwards(root, path, [](const std::string& folder) {
                                const auto text = Read(folder + "/cpu.max");
                                return text ? FromCpuMax(*text) : std::nullopt;
                            }));
        } else if (NamesCpuController(controllers)) {
            // In v1 the folder under root carries the controller list as its name, such as
            // "cpu,cpuacct".
            quota = Smaller(quota, SmallestUpwards(root + "/" + std::string(controllers), path,
                                                   [](const std::string& folder) {
                                                       const auto q = Read(folder + "/cpu.cfs_quota_us");
                                                       const auto p = Read(folder + "/cpu.cfs_period_us");
                                                       return q && p ? FromCfs(*q, *p) : std::nullopt;
                                                   }));
        }
    }
    return quota;
}

} // namespace cpu_limits

int UsableCpus()
{
    // Kept only if the affinity call fails; it may be 0 when the count is unknown, which the final
    // max turns into 1.
    int cpus = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cpus = CPU_COUNT(&allowed);
    if (const auto self = Read("/proc/self/cgroup"))
        if (const auto quota = cpu_limits::CgroupQuota(*self, "/sys/fs/cgroup"))
            cpus = std::min(cpus, *quota);
    return std::max(1, cpus);
}

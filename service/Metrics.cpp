/*
 * Builds the whole answer to one Prometheus scrape as text. MetricsText passes a single writer
 * through the account families and the runners' totals, then adds the counts by state, the
 * scheduler's load and the process's own numbers from /proc. Nothing is kept here between scrapes:
 * the counters live in the runners and the scheduler, and each call reads them anew.
 */
#include "service/Metrics.h"

#include "service/ServiceAccounts.h"

#include <dirent.h>
#include <fstream>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Each value listed here becomes a series of its own; rounds that end in a way not listed would be
// missing from the metrics.
constexpr RoundEnd kRoundEnds[] = {RoundEnd::Finished, RoundEnd::Stopped, RoundEnd::ConnectionLost,
                                   RoundEnd::WaitTimeout, RoundEnd::Error};
// An account in a state not listed here would show 0 for each of its series.
constexpr ServiceState kStates[] = {ServiceState::Scanning, ServiceState::Paused, ServiceState::Stopped,
                                    ServiceState::Failing};

// Appends to one string in the order of the calls. The text format wants a family's samples
// together under its HELP and TYPE lines, so call Family once and then Sample for that name before
// starting the next family.
class MetricsWriter {
public:
    void Family(const char* name, const char* type, const char* help)
    {
        text_ += "# HELP ";
        text_ += name;
        text_ += ' ';
        text_ += help;
        text_ += "\n# TYPE ";
        text_ += name;
        text_ += ' ';
        text_ += type;
        text_ += '\n';
    }
    // labels: already in the form a="b",c="d" (our values never need escapes).
    void Sample(const char* name, const std::string& labels, double value)
    {
        text_ += name;
        if (!labels.empty()) {
            text_ += '{';
            text_ += labels;
            text_ += '}';
        }
        text_ += ' ';
        const auto whole = static_cast<long long>(value);
        // Whole values are written without decimals, others with six: 3.0 gives "3" and 0.5 gives
        // "0.500000". Large counters thus keep their digits instead of ending in ".000000".
        text_ += static_cast<double>(whole) == value ? std::to_string(whole) : std::to_string(value);
        text_ += '\n';
    }
    // Moves the text out, so it is the last call on a writer.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

std::string UinLabel(uint32_t uin)
{
    return "uin=\"" + std::to_string(uin) + "\"";
}

// The second number of statm is the resident size in pages, hence the multiplication: 1000 pages
// of 4096 bytes give 4096000. If the file cannot be read the result is 0.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double OpenFiles()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return 0;
    int count = 0;
    // Skips "." and "..", which are not descriptors. With 0, 1 and 2 open, opendir adds a fourth
    // entry, so the count is 4 and the result 3.
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(folder);
    return count - 1; // the folder's own descriptor
}

// Walks the accounts once for each family, since the samples of two families must not mix. An
// account gives one state sample for each entry of kStates, 1 for its present state and 0 for the
// others, so a change of state shows in two series.
void AccountFamilies(MetricsWriter& out, const ServiceAccounts& accounts)
{
    out.Family("vendra_account_state", "gauge", "1 for the state the account is in (label state), else 0.");
    for (const auto& [uin, account] : accounts.All()) {
        const ServiceState now = account.State();
        for (ServiceState state : kStates)
            out.Sample("vendra_account_state", UinLabel(uin) + ",state=\"" + StateName(state) + "\"",
                       state == now ? 1 : 0);
    }
    out.Family("vendra_account_connected", "gauge", "1 while the account's scan holds its game connection.");
    // An account without a runner still gets a sample, with 0, so its series does not vanish while
    // it is logged out.
    for (const auto& [uin, account] : accounts.All())
        out.Sample("vendra_account_connected", UinLabel(uin), account.runner && account.runner->ScanRunning() ? 1 : 0);
}

// Label value of a round's end: "connection lost" as connection_lost.
std::string EndLabel(RoundEnd end)
{
    std::string name(RoundEndName(end));
    for (char& c : name)
        if (c == ' ' || c == '-')
            c = '_';
    return name;
}

// The runners' totals since they started; an account not logged in has none.
void TotalFamilies(MetricsWriter& out, const ServiceAccounts& accounts)
{
    // Each runner is asked once and the copies serve the families below, so that the rounds, gains
    // and reconnections of one scrape come from the same reading.
    std::vector<std::pair<uint32_t, AccountTotals>> totals;
    for (const auto& [uin, account] : accounts.All())
        if (account.runner)
            totals.emplace_back(uin, account.runner->Totals());
    out.Family("vendra_account_rounds_total", "counter", "Rounds ended, by how they ended (label end).");
    for (const auto& [uin, t] : totals)
        for (RoundEnd end : kRoundEnds)
            out.Sample("vendra_account_rounds_total", UinLabel(uin) + ",end=\"" + EndLabel(end) + "\"",
                       static_cast<double>(t.Rounds(end)));
    out.Family("vendra_account_welcomes_total", "counter", "Customer groups welcomed, perfectly or not (label kind).");
    for (const auto& [uin, t] : totals) {
        out.Sample("vendra_account_welcomes_total", UinLabel(uin) + ",kind=\"perfect\"",
                   static_cast<double>(t.welcomesPerfect));
        out.Sample("vendra_account_welcomes_total", UinLabel(uin) + ",kind=\"imperfect\"",
                   static_cast<double>(t.welcomesImperfect));
    }
    // Name, help and member for each gain, so that the loop below can write them alike; a further
    // gain of type int64_t needs just a row here.
    const std::tuple<const char*, const char*, int64_t AccountTotals::*> gains[] = {
        {"vendra_account_gold_gained_total", "Gold gained.", &AccountTotals::gold},
        {"vendra_account_exp_gained_total", "Experience gained.", &AccountTotals::exp},
        {"vendra_account_praise_gained_total", "Praise gained.", &AccountTotals::praise},
    };
    for (const auto& [name, help, field] : gains) {
        out.Family(name, "counter", help);
        for (const auto& [uin, t] : totals)
            out.Sample(name, UinLabel(uin), static_cast<double>(t.*field));
    }
    out.Family("vendra_account_reconnections_total", "counter", "Connections made again after one was lost.");
    for (const auto& [uin, t] : totals)
        out.Sample("vendra_account_reconnections_total", UinLabel(uin), static_cast<double>(t.reconnections));
}

} // namespace

std::string MetricsText(const ServiceAccounts& accounts)
{
    MetricsWriter out;
    AccountFamilies(out, accounts);
    TotalFamilies(out, accounts);
    const StateCounts counts = accounts.Counts();
    out.Family("vendra_accounts", "gauge", "Accounts of the service by state.");
    // Pairs each state with its count, so a state with no accounts still gives a sample of 0.
    const std::pair<ServiceState, int> byState[] = {{ServiceState::Scanning, counts.scanning},
                                                    {ServiceState::Paused, counts.paused},
                                                    {ServiceState::Stopped, counts.stopped},
                                                    {ServiceState::Failing, counts.failing}};
    for (const auto& [state, count] : byState)
        out.Sample("vendra_accounts", std::string("state=\"") + StateName(state) + "\"", count);
    // Read once, so that the queue length and the late ticks come from the same call.
    const TaskScheduler::Load load = accounts.Scheduler().CurrentLoad();
    out.Family("vendra_scheduler_queue_length", "gauge", "Account strands waiting for their next tick.");
    out.Sample("vendra_scheduler_queue_length", "", static_cast<double>(load.queued));
    out.Family("vendra_scheduler_late_ticks_total", "counter", "Ticks that ran over 250 ms after they were due.");
    out.Sample("vendra_scheduler_late_ticks_total", "", static_cast<double>(load.late_runs));
    out.Family("vendra_resident_memory_bytes", "gauge", "Resident memory of the process.");
    out.Sample("vendra_resident_memory_bytes", "", ResidentBytes());
    out.Family("vendra_open_files", "gauge", "Open file descriptors of the process.");
    out.Sample("vendra_open_files", "", OpenFiles());
    return out.Take();
}

/*
 * Derives per-account rates from a run's raw totals and prints them for comparison. ToRow and
 * FromRow carry the raw values between programs as text and must keep the same field order. The
 * rates are left out of the row because the member functions compute them again from the restored
 * values.
 */
#include "ScanFigures.h"

#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace {

constexpr const char* kRowMark = "scan-figures";
constexpr double kHour = 3600.0;

// Scales a total to one account over one hour: 12 CPU seconds for 100 accounts in 60 seconds give
// 12 / 100 * (3600 / 60) = 7.2. RoundsPerAccountHour passes rounds instead of CPU.
double PerAccountHour(double cpu, const ScanFigures& f)
{
    return f.accounts > 0 && f.seconds > 0 ? cpu / f.accounts * (kHour / f.seconds) : 0;
}

void PrintRatio(std::ostream& out, const ScanFigures& low, const ScanFigures& high)
{
    // When `low` measured nothing this shows 0 instead of dividing by zero.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    out << "ratio " << high.accounts << " : " << low.accounts << " accounts:"
        << "  CPU per account-hour " << ratio(high.CpuPerAccountHour(), low.CpuPerAccountHour())
        << "  world CPU per account-hour " << ratio(high.WorldCpuPerAccountHour(), low.WorldCpuPerAccountHour())
        << "  resident KiB per account " << ratio(high.KbPerAccount(), low.KbPerAccount()) << "\n";
}

} // namespace

double ScanFigures::CpuPerAccountHour() const
{
    return PerAccountHour(cpu, *this);
}

double ScanFigures::WorldCpuPerAccountHour() const
{
    return PerAccountHour(worldCpu, *this);
}

double ScanFigures::RoundsPerAccountHour() const
{
    return PerAccountHour(static_cast<double>(counts.roundsEnded), *this);
}

double ScanFigures::KbPerAccount() const
{
    // The baseline takes out the memory used before the accounts: 50000 KiB before and 90000 with
    // 100 accounts give 400 each.
    return accounts > 0 ? static_cast<double>(runningKb - baselineKb) / accounts : 0;
}

std::string ScanFigures::ToRow() const
{
    // Blanks separate the fields, so a value must not hold one. Doubles go out with the stream's
    // default six significant digits: 1234.5678 becomes 1234.57.
    std::ostringstream row;
    row << kRowMark << ' ' << accounts << ' ' << seconds << ' ' << cpu << ' ' << worldCpu << ' ' << baselineKb
        << ' ' << runningKb << ' ' << threads << ' ' << accountsWelcomed << ' ' << counts.lines << ' '
        << counts.sessions << ' ' << counts.welcomes << ' ' << counts.perfect << ' ' << counts.roundsEnded << ' '
        << counts.connectionsLost << ' ' << counts.pauses << ' ' << counts.waitTimeouts << ' ' << fewestRounds << ' ' << uiCpu
        << ' ' << uiSeconds << ' ' << switchMs << ' ' << switchMaxMs << ' ' << governed << ' ' << peakKeyFetches << ' '
        << peakConnects << ' ' << recoveryPeakKeyFetches << ' ' << recoveryPeakConnects << ' ' << firstRoundSeconds << ' '
        << recoverySeconds << ' ' << accountsLost;
    return row.str();
}

bool ScanFigures::FromRow(const std::string& row, ScanFigures& out)
{
    std::istringstream in(row);
    std::string mark;
    // Parsed into a local first, so a rejected row leaves `out` as it was.
    ScanFigures f;
    in >> mark >> f.accounts >> f.seconds >> f.cpu >> f.worldCpu >> f.baselineKb >> f.runningKb >> f.threads
        >> f.accountsWelcomed >> f.counts.lines >> f.counts.sessions >> f.counts.welcomes >> f.counts.perfect
        >> f.counts.roundsEnded >> f.counts.connectionsLost >> f.counts.pauses >> f.counts.waitTimeouts >> f.fewestRounds
        >> f.uiCpu >> f.uiSeconds >> f.switchMs >> f.switchMaxMs >> f.governed >> f.peakKeyFetches >> f.peakConnects
        >> f.recoveryPeakKeyFetches >> f.recoveryPeakConnects >> f.firstRoundSeconds >> f.recoverySeconds >> f.accountsLost;
    // A field that is absent or unreadable fails the stream, and the mark turns away other lines
    // of text.
    if (!in || mark != kRowMark)
        return false;
    out = f;
    return true;
}

void PrintTable(std::ostream& out, const std::vector<ScanFigures>& runs)
{
    // These settings stay on the stream after the return; PrintRatio relies on them for its three
    // decimals.
    out << std::fixed << std::setprecision(3);
    out << "accounts  seconds  cpu-s/acct-h  world-cpu-s/acct-h  KiB/acct  threads  sessions  welcomes  perfect  "
           "played  rounds/acct-h  fewest-rounds  lost  timeouts  pauses  ui-thread-cpu-%  switch-ms  switch-max-ms\n";
    for (const ScanFigures& f : runs) {
        char line[360];
        // The widths follow the header's columns. Without the window uiSeconds is 0 and the
        // percentage prints 0.00; 1.5 CPU seconds in 60 print 2.50.
        std::snprintf(line, sizeof line,
                      "%8d  %7.0f  %12.3f  %18.3f  %8.1f  %7ld  %8ld  %8ld  %7ld  %6d  %13.1f  %13ld  %4ld  %8ld  %6ld  %15.2f  %9.1f  %13.1f\n",
                      f.accounts, f.seconds, f.CpuPerAccountHour(), f.WorldCpuPerAccountHour(), f.KbPerAccount(),
                      f.threads, f.counts.sessions, f.counts.welcomes, f.counts.perfect, f.accountsWelcomed,
                      f.RoundsPerAccountHour(), f.fewestRounds, f.counts.connectionsLost, f.counts.waitTimeouts,
                      f.counts.pauses, f.uiSeconds > 0 ? 100.0 * f.uiCpu / f.uiSeconds : 0.0, f.switchMs,
                      f.switchMaxMs);
        out << line;
    }
    // Compares the first run with the last, so the caller's order decides which one is `low`.
    if (runs.size() >= 2)
        PrintRatio(out, runs.front(), runs.back());
}

void PrintHistoryCost(std::ostream& out, const ScanFigures& without, const ScanFigures& with)
{
    const double base = without.CpuPerAccountHour();
    out << std::fixed << std::setprecision(3) << "history at " << with.accounts
        << " accounts: CPU per account-hour " << with.CpuPerAccountHour() << " with, " << base << " without: "
        << (base > 0 ? 100.0 * (with.CpuPerAccountHour() / base - 1.0) : 0.0) << " % more (rounds ended "
        << with.counts.roundsEnded << " with, " << without.counts.roundsEnded << " without)\n";
}

void PrintStartsTable(std::ostream& out, const std::vector<ScanFigures>& runs)
{
    out << "accounts  governed  peak-keys/s  peak-connects/s  first-round-all-s  back-peak-keys/s  "
           "back-peak-connects/s  back-all-played-s  accounts-lost  timeouts\n";
    for (const ScanFigures& f : runs) {
        char line[240];
        // A time of -1 prints as it is, marking a first round or recovery that did not come within
        // the run.
        std::snprintf(line, sizeof line, "%8d  %8d  %11ld  %15ld  %17.0f  %16ld  %20ld  %17.0f  %13ld  %8ld\n",
                      f.accounts, f.governed, f.peakKeyFetches, f.peakConnects, f.firstRoundSeconds,
                      f.recoveryPeakKeyFetches, f.recoveryPeakConnects, f.recoverySeconds, f.accountsLost,
                      f.counts.waitTimeouts);
        out << line;
    }
}

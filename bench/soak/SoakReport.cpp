/*
 * Turns the samples of a soak into text on a stream the caller supplies. PrintHeader and PrintRow
 * write the running table, where a row's play columns are differences between two cumulative
 * samples. PrintTrends then takes the whole result, picks each process figure out of the samples
 * through a table of member pointers, passes the series to FitTrend and prints the line it gets
 * back with its Verdict. The closing totals come from the last sample, since its counts already
 * cover the run.
 */
#include "SoakReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <unistd.h>

namespace {

// A double, so that dividing a whole hour by it keeps the fraction: hour 36 is day 1.5.
constexpr double kHoursPerDay = 24.0;
// Above this the samples hardly differ from a walk, and the widening from
// a single estimate of the correlation would be a guess.
constexpr double kMostCorrelation = 0.9;

// Two member pointers lead to one number: process picks the client or the world within a sample,
// field picks the value within that process.
struct Figure {
    const char* name;
    long ProcessSample::*field;
    ProcessSample SoakSample::*process;
    // The smallest step the figure moves by: 0 for a page of memory.
    double resolution;
};

constexpr Figure kFigures[] = {
    {"client resident KiB", &ProcessSample::residentKb, &SoakSample::client, 0},
    {"client heap KiB", &ProcessSample::heapInUseKb, &SoakSample::client, 0},
    {"client threads", &ProcessSample::threads, &SoakSample::client, 1},
    {"client open files", &ProcessSample::openFiles, &SoakSample::client, 1},
    {"world resident KiB", &ProcessSample::residentKb, &SoakSample::world, 0},
    {"world threads", &ProcessSample::threads, &SoakSample::world, 1},
    {"world open files", &ProcessSample::openFiles, &SoakSample::world, 1},
};

double Resolution(const Figure& f)
{
    // The page size comes in bytes and the memory figures are in KiB, so a page of 4096 bytes
    // gives 4.
    return f.resolution > 0 ? f.resolution : static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

void PrintPlayed(std::ostream& out, const SoakResult& result)
{
    // Needs at least one sample; PrintTrends returns early when there are none.
    const SoakSample& last = result.samples.back();
    const PlayCounts& c = last.counts;
    char line[480];
    std::snprintf(line, sizeof line,
                  "played from level %d, every goods unlocked and every tycoon met: %ld rounds (fewest of one "
                  "account %ld), %ld welcomes: %ld perfect, %ld imperfect; "
                  "%ld reconnections, %ld wait time-outs, %ld pauses; CPU s: client %.1f, world %.1f in %.0f real s\n",
                  result.startLevel, c.roundsEnded, result.fewestRounds, c.welcomes, c.perfect, c.welcomes - c.perfect,
                  c.connectionsLost, c.waitTimeouts, c.pauses, last.clientCpu, last.worldCpu, last.realSeconds);
    out << line;
}

// The lag-one correlation of the residuals about the line.
double LagOneCorrelation(const std::vector<double>& residuals, double squares)
{
    // Points exactly on the line leave no residuals to correlate, and the division below would be
    // by zero.
    if (squares <= 0)
        return 0;
    double products = 0;
    // Residuals 1, -1, 1, -1 give products of -3 over squares of 4, a correlation of -0.75.
    for (size_t i = 0; i + 1 < residuals.size(); ++i)
        products += residuals[i] * residuals[i + 1];
    return products / squares;
}

} // namespace

std::string Trend::Verdict(double resolution) const
{
    if (samples < 3)
        return "too few samples";
    const bool beyondError = std::fabs(perDay) > 2 * error;
    // A thread count rising 0.5 a day over 3 days moves 1.5, within twice its resolution of 1, so
    // it stays flat; at 1 a day it moves 3 and can count as growth.
    const bool beyondNoise = std::fabs(perDay) * days > 2 * std::max(noise, resolution);
    if (!beyondError || !beyondNoise)
        return "flat";
    return perDay > 0 ? "grows" : "falls";
}

Trend FitTrend(const std::vector<double>& days, const std::vector<double>& values)
{
    Trend t;
    const size_t n = std::min(days.size(), values.size());
    // The noise divides by n - 2, so two points would divide by zero. Samples stays 0 here, which
    // Verdict reports as too few.
    if (n < 3)
        return t;
    t.samples = n;
    double meanX = 0, meanY = 0;
    for (size_t i = 0; i < n; ++i) {
        meanX += days[i] / n;
        meanY += values[i] / n;
    }
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (days[i] - meanX) * (days[i] - meanX);
        sxy += (days[i] - meanX) * (values[i] - meanY);
    }
    // All points share one day, so no slope can be had; perDay stays 0 and Verdict answers flat.
    if (sxx <= 0)
        return t;
    t.perDay = sxy / sxx;
    std::vector<double> residuals(n);
    double squares = 0;
    for (size_t i = 0; i < n; ++i) {
        residuals[i] = values[i] - (meanY + t.perDay * (days[i] - meanX));
        squares += residuals[i] * residuals[i];
    }
    // Fitting the mean and the slope uses up two degrees of freedom, hence n - 2.
    t.noise = std::sqrt(squares / (n - 2));
    t.correlation = LagOneCorrelation(residuals, squares);
    // A first-order autoregressive residual leaves (1 - r) / (1 + r) of the
    // samples' worth; only a positive correlation widens the error.
    const double r = std::clamp(t.correlation, 0.0, kMostCorrelation);
    // A correlation of 0.5 widens the error by the square root of 3, about 1.73; at the cap of 0.9
    // the factor is about 4.36.
    t.error = t.noise / std::sqrt(sxx) * std::sqrt((1 + r) / (1 - r));
    // Relies on the days being in ascending order.
    t.days = days[n - 1] - days[0];
    return t;
}

void PrintHeader(std::ostream& out)
{
    out << "   day  hour |    client KiB   heap KiB  thr  files |     world KiB  thr  files |  rounds  perfect  imperfect  "
           "reconnect  timeouts | real-s\n";
}

void PrintRow(std::ostream& out, const SoakSample& s, const SoakSample* previous)
{
    // Without a previous row the counts are taken from zero, so the first row shows everything so
    // far.
    const PlayCounts before = previous != nullptr ? previous->counts : PlayCounts{};
    const PlayCounts& c = s.counts;
    const long imperfect = (c.welcomes - c.perfect) - (before.welcomes - before.perfect);
    char line[320];
    std::snprintf(line, sizeof line,
                  "%6.2f  %4d | %13ld  %9ld  %3ld  %5ld | %13ld  %3ld  %5ld | %6ld  %7ld  %9ld  %9ld  %8ld | %6.0f\n",
                  s.hour / kHoursPerDay, s.hour, s.client.residentKb, s.client.heapInUseKb, s.client.threads,
                  s.client.openFiles, s.world.residentKb, s.world.threads, s.world.openFiles,
                  c.roundsEnded - before.roundsEnded,
                  c.perfect - before.perfect, imperfect, c.connectionsLost - before.connectionsLost,
                  c.waitTimeouts - before.waitTimeouts, s.realSeconds);
    out << line;
}

void PrintTrends(std::ostream& out, const SoakOptions& o, const SoakResult& result)
{
    if (result.samples.empty())
        return;
    out << "\ntrend per game day after the first " << o.warmupDays
        << " (least squares over the hourly samples; noise: their standard deviation about the line;\n"
           "correlation: of each residual with the next, which widens the standard error;\n"
           "flat unless the slope is beyond twice its standard error and moves the figure by more than twice "
           "the noise,\nat least a page, a thread or a file, over the days):\n";
    for (const Figure& f : kFigures) {
        std::vector<double> days, values;
        for (const SoakSample& s : result.samples) {
            // With a warm-up of 2 days, hour 48 is the first sample kept.
            if (s.hour >= o.warmupDays * kHoursPerDay) {
                days.push_back(s.hour / kHoursPerDay);
                values.push_back(static_cast<double>((s.*f.process).*f.field));
            }
        }
        const Trend t = FitTrend(days, values);
        char line[240];
        std::snprintf(line, sizeof line,
                      "  %-20s %+12.2f per day  (noise %.2f, correlation %+.2f, standard error %.2f)  %s\n", f.name,
                      t.perDay, t.noise, t.correlation, t.error, t.Verdict(Resolution(f)).c_str());
        out << line;
    }
    PrintPlayed(out, result);
}

#pragma once
// What a soak prints: a row per sample shown, then the trend of each
// process figure over the days after the warm-up, and what was played.

#include "SoakRun.h"

#include <iosfwd>
#include <string>
#include <vector>

// A least-squares line through (game day, value) points.
struct Trend {
    double perDay = 0;
    // The standard deviation of the values about the line: what the
    // figure moves by without any growth.
    double noise = 0;
    // The correlation of each residual with the next: hourly samples of a
    // heap that fills and drains with the rounds are not independent.
    double correlation = 0;
    // The standard error of perDay, widened by the correlation: counted as
    // independent, 48 samples that move in runs of hours give a slope far
    // more certainty than they hold.
    double error = 0;
    // The game days the line spans.
    double days = 0;
    size_t samples = 0;

    // "flat" unless the slope both differs from zero by more than twice its
    // standard error and moves the figure over the days by more than twice
    // the noise, taken as at least the figure's resolution (a page of
    // memory, one thread, one file); then "grows" or "falls". No verdict
    // from fewer than three samples.
    std::string Verdict(double resolution) const;
};

Trend FitTrend(const std::vector<double>& days, const std::vector<double>& values);

void PrintHeader(std::ostream& out);
// previous: the last row printed (null for the first); the play columns
// count what happened since it.
void PrintRow(std::ostream& out, const SoakSample& s, const SoakSample* previous);
void PrintTrends(std::ostream& out, const SoakOptions& options, const SoakResult& result);

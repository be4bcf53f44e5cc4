#pragma once
// Where spreading delays (retry jitter, a staggered resume) get their
// chance from. Production draws from the system's entropy; tests pass a
// seeded or a fixed source so that every delay can be checked.

#include <cstdint>
#include <functional>

// A uniform integer in [low, high]; low <= high. Called from any thread.
using RandomSource = std::function<int64_t(int64_t low, int64_t high)>;

// The process's one source, seeded from the system's entropy; safe from
// any thread.
RandomSource SystemRandom();
// The same sequence for the same seed; safe from any thread.
RandomSource SeededRandom(uint64_t seed);
// Always high: the plain doubling back-off without its spread.
RandomSource HighestRandom();

#pragma once
// Hands the pages that the allocator keeps free back to the system.
//
// Every round an account makes its session and its connection anew, on
// whichever pool thread runs the account, and glibc keeps what is freed
// resident in the arena of the thread that allocated it, one arena per
// thread. Left alone, a long run's resident size follows the highest that
// each of a dozen arenas ever reached, a mark that creeps up for weeks,
// while what the program holds stays flat.

#include <cstdint>

class IClock;

// How much clock time passes at least between two trims of the process: a
// trim walks the free lists of every arena under its lock, so it must stay
// rare beside the rounds of many accounts.
inline constexpr int64_t kFreedMemoryTrimMs = 60'000;

// After a large release: trims unless the process trimmed less than
// kFreedMemoryTrimMs ago on clock. True when it trimmed.
bool TrimFreedMemory(const IClock& clock);

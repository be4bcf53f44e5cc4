#include "base/FreedMemory.h"

#include "base/Clock.h"

#include <atomic>
#include <malloc.h>

namespace {

// The clock reading of the process's last trim; kNever before the first.
std::atomic<int64_t> lastTrimMs{IClock::kNever};

} // namespace

bool TrimFreedMemory(const IClock& clock)
{
    const int64_t now = clock.SteadyMs();
    int64_t last = lastTrimMs.load();
    // A reading below the last one comes from another clock (a test's):
    // it counts as due rather than holding trims back for good.
    const bool due = last == IClock::kNever || now < last || now - last >= kFreedMemoryTrimMs;
    // One caller of those that find it due trims.
    if (!due || !lastTrimMs.compare_exchange_strong(last, now))
        return false;
    malloc_trim(0);
    return true;
}

/*
 * Wraps a seeded 64-bit generator, or a fixed rule, as a callable source of integers in a range.
 * Copies of a generator's source share it through a shared pointer, so they draw from a single
 * sequence, one thread at a time.
 */
#include "base/RandomSource.h"

#include <memory>
#include <mutex>
#include <random>

namespace {

class LockedEngine {
public:
    explicit LockedEngine(uint64_t seed) : engine_(seed) {}
    int64_t Draw(int64_t low, int64_t high)
    {
        std::lock_guard lock(mutex_);
        return std::uniform_int_distribution<int64_t>(low, high)(engine_);
    }

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

RandomSource FromEngine(uint64_t seed)
{
    auto engine = std::make_shared<LockedEngine>(seed);
    return [engine](int64_t low, int64_t high) { return engine->Draw(low, high); };
}

} // namespace

RandomSource SystemRandom()
{
    static const RandomSource source = [] {
        std::random_device device;
        // The device gives 32 bits a call, so two calls fill the 64-bit seed.
        return FromEngine((static_cast<uint64_t>(device()) << 32) ^ device());
    }();
    return source;
}

RandomSource SeededRandom(uint64_t seed)
{
    return FromEngine(seed);
}

RandomSource HighestRandom()
{
    return [](int64_t, int64_t high) { return high; };
}

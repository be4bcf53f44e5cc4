#include "base/Clock.h"

#include <thread>

int64_t SystemClock::NowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMs(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SystemClock& SystemClock::Instance()
{
    static SystemClock clock;
    return clock;
}

ScaledClock::ScaledClock(double factor, int64_t startMs)
    : factor_(factor > 0 ? factor : 1.0),
      startMs_(startMs != 0 ? startMs : SystemClock::Instance().NowMs()),
      origin_(std::chrono::steady_clock::now())
{
}

int64_t ScaledClock::NowMs() const
{
    using namespace std::chrono;
    const double realMs = duration<double, std::milli>(steady_clock::now() - origin_).count();
    return startMs_ + static_cast<int64_t>(realMs * factor_);
}

void ScaledClock::SleepMs(int64_t ms)
{
    if (ms <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / factor_));
}

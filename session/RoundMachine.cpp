#include "session/RoundMachine.h"

namespace {

constexpr int64_t kWaitTimeoutSeconds = 120;

} // namespace

bool RoundMachine::MoveOn(int awaited, int next)
{
    if (step_ != awaited)
        return false;
    step_ = next;
    return true;
}

bool RoundMachine::TimedOut(bool waiting, int64_t nowSeconds)
{
    if (!waiting)
        return false;
    if (step_ != watch_.step || watch_.progressed) {
        watch_.step = step_;
        watch_.time = nowSeconds;
        watch_.progressed = false;
        return false;
    }
    if (nowSeconds - watch_.time <= kWaitTimeoutSeconds)
        return false;
    watch_.time = nowSeconds;
    return true;
}

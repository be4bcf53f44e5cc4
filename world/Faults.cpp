#include "world/Faults.h"

namespace world {

void FaultSwitches::Set(uint32_t uin, const Faults& faults)
{
    std::lock_guard lock(mutex_);
    faults_[uin] = faults;
}

Faults FaultSwitches::Of(uint32_t uin) const
{
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(uin);
    return it == faults_.end() ? Faults{} : it->second;
}

void FaultSwitches::UseOneShots(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(uin);
    if (it != faults_.end()) {
        it->second.badCommandHeader = false;
        it->second.oversizedBody = 0;
    }
}

} // namespace world

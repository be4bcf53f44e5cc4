/*
 * Keeps the switched-on faults per account behind one mutex, since tests set them while
 * connections ask for them.
 */
#include "world/Faults.h"

namespace world {

void FaultSwitches::Set(uint32_t uin, const Faults& faults)
{
    std::lock_guard lock(mutex_);
    faults_[uin] = Switched{faults, 0};
}

Faults FaultSwitches::Of(uint32_t uin, uint64_t connection)
{
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(uin);
    if (it == faults_.end())
        return {};
    Switched& s = it->second;
    if (s.faults.oneConnection) {
        if (s.owner == 0) {
            s.owner = connection;
        } else if (s.owner != connection) {
            // A second connection number ends the fault for good: if 7 claimed it and 8 asks, the
            // entry goes, and 7 gets no faults from then on either.
            faults_.erase(it);
            return {};
        }
    }
    return s.faults;
}

void FaultSwitches::UseOneShots(uint32_t uin)
{
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(uin);
    if (it != faults_.end()) {
        it->second.faults.badCommandHeader = false;
        it->second.faults.oversizedBody = 0;
    }
}

} // namespace world

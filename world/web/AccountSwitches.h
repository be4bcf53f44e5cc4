#pragma once
// Switches a test sets for one account of the world, read by the servers'
// handlers on their own threads.

#include <cstdint>
#include <map>
#include <mutex>

template <typename T>
class AccountSwitches {
public:
    void Set(uint32_t uin, const T& value)
    {
        std::lock_guard lock(mutex_);
        values_[uin] = value;
    }

    // The account's switches; all off when none were set.
    T Of(uint32_t uin) const
    {
        std::lock_guard lock(mutex_);
        const auto it = values_.find(uin);
        return it == values_.end() ? T{} : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, T> values_;
};

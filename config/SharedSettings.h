#pragma once
// One account's settings handed from the UI thread to the scan thread. The
// UI thread sets a whole new record at any time; the scan thread takes a
// copy of its own at defined points (the start of each tick), so that a
// rule never sees a record half written.

#include "config/AccountSettings.h"

#include <cstdint>
#include <functional>
#include <mutex>

class SharedSettings {
public:
    explicit SharedSettings(const AccountSettings& settings) : settings_(settings) {}
    SharedSettings(const SharedSettings&) = delete;
    SharedSettings& operator=(const SharedSettings&) = delete;

    void Set(const AccountSettings& settings);
    // Changes some fields in place, with nobody writing in between.
    void Update(const std::function<void(AccountSettings&)>& change);
    AccountSettings Get() const;
    // Copies the record into copy when it changed since copy was last
    // refreshed from here (version tells). True when it copied.
    bool Refresh(AccountSettings& copy, uint64_t& version) const;

private:
    mutable std::mutex lock_;
    AccountSettings settings_;
    uint64_t version_ = 1;
};

#pragma once
// One account's settings handed from the UI thread to the scan thread. The
// UI thread sets a whole new record at any time; the scan thread takes a
// copy of its own at defined points (the start of each tick), so that a
// rule never sees a record half written.

#include "config/AccountSettings.h"

#include <atomic>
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
    // Any thread, without the lock: whether the record changed since it
    // was at version.
    bool ChangedSince(uint64_t version) const { return version != version_.load(); }
    // Who hears every change, after it is made; null: nobody. Called with
    // the lock held, so that once this returns an earlier listener is never
    // called again.
    void SetListener(std::function<void()> listener);

private:
    void Changed();

    mutable std::mutex lock_;
    AccountSettings settings_;
    // Written under the lock, read without it: a scan checks it every tick.
    std::atomic<uint64_t> version_{1};
    std::function<void()> listener_;
};

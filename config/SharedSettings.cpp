#include "config/SharedSettings.h"

void SharedSettings::Set(const AccountSettings& settings)
{
    std::lock_guard guard(lock_);
    settings_ = settings;
    Changed();
}

void SharedSettings::Update(const std::function<void(AccountSettings&)>& change)
{
    std::lock_guard guard(lock_);
    change(settings_);
    Changed();
}

AccountSettings SharedSettings::Get() const
{
    std::lock_guard guard(lock_);
    return settings_;
}

bool SharedSettings::Refresh(AccountSettings& copy, uint64_t& version) const
{
    // The record is only ever written with the version raised after it, under
    // the lock: an unchanged version needs no lock.
    if (!ChangedSince(version))
        return false;
    std::lock_guard guard(lock_);
    copy = settings_;
    version = version_.load();
    return true;
}

void SharedSettings::SetListener(std::function<void()> listener)
{
    std::lock_guard guard(lock_);
    listener_ = std::move(listener);
}

void SharedSettings::Changed()
{
    ++version_;
    if (listener_)
        listener_();
}

#include "config/SharedSettings.h"

void SharedSettings::Set(const AccountSettings& settings)
{
    std::lock_guard guard(lock_);
    settings_ = settings;
    ++version_;
}

void SharedSettings::Update(const std::function<void(AccountSettings&)>& change)
{
    std::lock_guard guard(lock_);
    change(settings_);
    ++version_;
}

AccountSettings SharedSettings::Get() const
{
    std::lock_guard guard(lock_);
    return settings_;
}

bool SharedSettings::Refresh(AccountSettings& copy, uint64_t& version) const
{
    std::lock_guard guard(lock_);
    if (version == version_)
        return false;
    copy = settings_;
    version = version_;
    return true;
}

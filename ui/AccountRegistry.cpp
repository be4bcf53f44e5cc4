#include "ui/AccountRegistry.h"

bool AccountRegistry::Add(std::unique_ptr<CVendraWrapDlg> panel)
{
    const uint32_t uin = panel->Uin();
    if (uin <= kMaxNonAccount || Contains(uin))
        return false;
    panels_.emplace(uin, std::move(panel));
    return true;
}

void AccountRegistry::Remove(uint32_t uin)
{
    const auto found = panels_.find(uin);
    if (found == panels_.end())
        return;
    if (current_panel_ == found->second.get())
        current_panel_ = nullptr;
    // Out of the map before it goes: its scan ends while the event loop
    // runs, and nothing then may find it half destroyed.
    std::unique_ptr<CVendraWrapDlg> panel = std::move(found->second);
    panels_.erase(found);
    panel.reset();
    if (panels_.empty()) {
        current_panel_ = nullptr;
        current_uin_ = 0;
    }
}

void AccountRegistry::Clear()
{
    // Every scan is told first, so that they all end within one tick.
    for (auto& [uin, panel] : panels_)
        panel->RequestStop();
    while (!panels_.empty())
        Remove(panels_.begin()->first);
}

CVendraWrapDlg* AccountRegistry::Find(uint32_t uin) const
{
    const auto found = panels_.find(uin);
    return found == panels_.end() ? nullptr : found->second.get();
}

CVendraWrapDlg* AccountRegistry::Select(uint32_t uin)
{
    current_uin_ = uin;
    current_panel_ = Find(uin);
    return current_panel_;
}

CVendraWrapDlg* AccountRegistry::Shown() const
{
    return current_panel_ != nullptr ? current_panel_ : Find(current_uin_);
}

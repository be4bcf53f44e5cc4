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
    std::erase(recent_, found->second.get());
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
    if (current_panel_ == nullptr)
        return nullptr;
    std::erase(recent_, current_panel_);
    recent_.push_front(current_panel_);
    if (recent_.size() > kBuiltPanels) {
        // Never the shown panel: that one is among the newer.
        recent_.back()->ReleaseWidgets();
        recent_.pop_back();
    }
    return current_panel_;
}

CVendraWrapDlg* AccountRegistry::Shown() const
{
    return current_panel_ != nullptr ? current_panel_ : Find(current_uin_);
}

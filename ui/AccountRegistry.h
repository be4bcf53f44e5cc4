#pragma once
// The logged-in accounts, one panel each, in ascending number order, and
// the one shown. A number of 10000 or less is never an account, and a
// number is registered once at most. Only the panels shown last keep their
// widgets, so that a thousand accounts logged in one after another cost
// the widgets of a few.

#include "ui/CVendraWrapDlg.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

class AccountRegistry {
public:
    static constexpr uint32_t kMaxNonAccount = 10000;
    // Enough to go back and forth between the accounts one is watching.
    static constexpr size_t kBuiltPanels = 8;

    ~AccountRegistry() { Clear(); }

    // false (and the panel goes) when the number is no account or taken.
    bool Add(std::unique_ptr<CVendraWrapDlg> panel);
    // Destroys the panel of uin; the shown account is cleared with it.
    void Remove(uint32_t uin);
    // Every panel, in ascending number order, each scan ended first.
    void Clear();

    CVendraWrapDlg* Find(uint32_t uin) const;
    bool Contains(uint32_t uin) const { return panels_.count(uin) != 0; }
    // Makes uin the shown account; its panel, or null when it has none.
    CVendraWrapDlg* Select(uint32_t uin);
    // The shown panel: the selected one, or the one registered under the
    // shown number.
    CVendraWrapDlg* Shown() const;
    uint32_t CurrentUin() const { return current_uin_; }
    CVendraWrapDlg* CurrentPanel() const { return current_panel_; }
    bool Empty() const { return panels_.empty(); }
    uint32_t Smallest() const { return panels_.empty() ? 0 : panels_.begin()->first; }
    const std::map<uint32_t, std::unique_ptr<CVendraWrapDlg>>& Panels() const { return panels_; }

private:
    std::map<uint32_t, std::unique_ptr<CVendraWrapDlg>> panels_;
    // Newest first; the shown panel is at the front.
    std::deque<CVendraWrapDlg*> recent_;
    CVendraWrapDlg* current_panel_ = nullptr;
    uint32_t current_uin_ = 0;
};

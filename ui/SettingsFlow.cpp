/*
 * Runs the settings dialog for one account and then puts the result in force, first for that
 * account and then for the logged-in ones it was copied to. The auto-connect switch takes its own
 * way: KeepAutoConnect reads it from the panel's runner and overwrites the value in the settings
 * and in the record.
 */
#include "ui/SettingsFlow.h"

#include "ui/AccountRegistry.h"
#include "ui/CSettingDlg.h"
#include "ui/CVendraWrapDlg.h"

#include "config/CGameConfig.h"
#include "logic/CAccountRunner.h"

namespace {

// The panel's switch (which the runner follows), back into the record and
// into what it is given.
void KeepAutoConnect(CGameConfig& config, const CVendraWrapDlg& panel, AccountSettings& settings)
{
    // Any value other than zero is stored as 1.
    const int32_t autoConnect = panel.Runner().Settings().auto_connect != 0 ? 1 : 0;
    settings.auto_connect = autoConnect;
    config.GetSettings(panel.Uin()).auto_connect = autoConnect;
}

} // namespace

bool RunSettingsDialog(CGameConfig& config, CVendraWrapDlg& panel, const AccountRegistry& registry,
                       AccountSettings& inForce, QWidget* parent)
{
    std::vector<uint32_t> loggedIn;
    for (const auto& entry : registry.Panels())
        if (entry.first > AccountRegistry::kMaxNonAccount)
            loggedIn.push_back(entry.first);
    CSettingDlg dialog(config, panel.Uin(), parent, loggedIn);
    const bool saved = dialog.exec() == QDialog::Accepted;
    if (saved)
        inForce = dialog.Settings();
    // Done after a cancel too, so the record holds the switch's value however the dialog was
    // closed.
    KeepAutoConnect(config, panel, inForce);
    if (saved)
        ApplyCopiedSettings(config, registry, dialog.CopiedTo());
    return saved;
}

void ApplyCopiedSettings(CGameConfig& config, const AccountRegistry& registry, const std::vector<uint32_t>& copied)
{
    for (uint32_t uin : copied) {
        // An account without a panel has no runner to update; its record in config is left as it
        // is.
        CVendraWrapDlg* other = registry.Find(uin);
        if (other == nullptr)
            continue;
        // A copy of the record: KeepAutoConnect corrects both it and the record before the runner
        // gets it.
        AccountSettings settings = config.GetSettings(uin);
        KeepAutoConnect(config, *other, settings);
        other->Runner().ApplySettings(settings);
    }
}

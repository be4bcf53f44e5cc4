#include "ui/SettingsFlow.h"

#include "ui/CSettingDlg.h"
#include "ui/CVendraWrapDlg.h"

#include "config/CGameConfig.h"

bool RunSettingsDialog(CGameConfig& config, CVendraWrapDlg& panel, AccountSettings& inForce, QWidget* parent)
{
    const int32_t autoConnect = panel.AutoConnectBox()->isChecked() ? 1 : 0;
    CSettingDlg dialog(config, panel.Uin(), parent);
    const bool saved = dialog.exec() == QDialog::Accepted;
    if (saved)
        inForce = dialog.Settings();
    inForce.auto_connect = autoConnect;
    config.GetSettings(panel.Uin()).auto_connect = autoConnect;
    return saved;
}

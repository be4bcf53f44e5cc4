#pragma once
// The settings dialog as the main window and the first-use question run it.

class CGameConfig;
class CVendraWrapDlg;
class QWidget;
struct AccountSettings;

// Runs the dialog for the panel's account. After a save, inForce holds the
// saved values and true is returned; after a cancel it is left as it was.
// The panel's "断线自动重连" is no part of the dialog: its value stays in
// force, and goes back into the record that the dialog's reload replaced.
bool RunSettingsDialog(CGameConfig& config, CVendraWrapDlg& panel, AccountSettings& inForce, QWidget* parent);

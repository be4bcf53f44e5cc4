#pragma once
// The settings dialog as the main window and the first-use question run it.

#include <cstdint>
#include <vector>

class AccountRegistry;
class CGameConfig;
class CVendraWrapDlg;
class QWidget;
struct AccountSettings;

// Runs the dialog for the panel's account, offering the other logged-in
// accounts of the registry beside the saved ones. After a save, inForce
// holds the saved values, the logged-in accounts they were copied to work
// with them too, and true is returned; after a cancel inForce is left as it
// was. The panel's "断线自动重连" is no part of the dialog: its value stays
// in force, and goes back into the record that the dialog's reload replaced.
bool RunSettingsDialog(CGameConfig& config, CVendraWrapDlg& panel, const AccountRegistry& registry,
                       AccountSettings& inForce, QWidget* parent);

// Puts the saved records of the copied accounts in force on those that are
// logged in, each keeping its own panel's "断线自动重连".
void ApplyCopiedSettings(CGameConfig& config, const AccountRegistry& registry, const std::vector<uint32_t>& copied);

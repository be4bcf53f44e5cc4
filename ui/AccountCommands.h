#pragma once
// What the user does to several accounts at once ("全部开始", "全部暂停",
// "全部停止", the account list's context menu) and how the account list and
// the tray tell the accounts' state at a glance.

#include "ui/AccountRegistry.h"

#include <QIcon>
#include <QString>

class QWidget;
struct AccountContext;

#include <vector>

enum class ScanCommand { Start, Pause, Stop };

// As the panel's own buttons would: Start starts a stopped scan and resumes
// a paused one, Pause pauses a running one, Stop ends any; a command that
// does not fit the scan's state leaves it alone.
void ApplyScanCommand(CVendraWrapDlg& panel, ScanCommand command);
void ApplyScanCommand(const std::vector<CVendraWrapDlg*>& panels, ScanCommand command);
std::vector<CVendraWrapDlg*> AllPanels(const AccountRegistry& registry);

// "收益统计" of the accounts logged in, from history.db in the work folder,
// opened on the shown account (all accounts when none is shown) and the
// days up to the program clock's today; closes by itself.
void OpenStatistics(const AccountRegistry& registry, const AccountContext& context, QWidget* parent);

struct ScanCounts {
    int scanning = 0;
    int paused = 0;
    int stopped = 0;
};
ScanCounts CountScans(const AccountRegistry& registry);
// The tray's tip: the product and the three counts.
QString TrayTip(const QString& product, const ScanCounts& counts);

enum class AccountLook { Scanning, Paused, Stopped, Failing };
// Failing: the scan ended or paused by itself, or the row tells a problem
// (a lost connection, a file that cannot be written).
AccountLook LookOf(const CVendraWrapDlg& panel, const QString& status, bool stoppedByItself);
QIcon LookIcon(AccountLook look);

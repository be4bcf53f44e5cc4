#pragma once
// The program with its window: the application object, the start-up of
// the main window in its order, the run until the window closes or a stop
// signal comes, and the end, which waits for every scan.

#include "startup/StartupData.h"
#include "ui/CLoginDlg.h"

#include <functional>
#include <vector>

class CVendraApp {
public:
    // The window's class (WM_CLASS "vendra", "kestrune") and the menu
    // entry it belongs to (packaging/net.kestrune.Kestrune.desktop).
    static constexpr const char* kApplicationName = "kestrune";
    static constexpr const char* kDesktopFileName = "net.kestrune.Kestrune";

    // Logs in the accounts given on the command line, once the data and
    // the endpoints are known; none: the login dialog opens instead.
    using CommandLineLogins = std::function<std::vector<LoginOutcome>(const AccountContext&, CGameConfig&)>;

    // 0 when the window was closed, 1 when the program could not start.
    static int Run(int argc, char** argv, const StartupOptions& options, const CommandLineLogins& logins,
                   const std::function<bool()>& stopRequested);
};

#include "WindowRun.h"

#include "BenchAccounts.h"
#include "ProcessStatus.h"

#include "config/CGameConfig.h"
#include "ui/CVendraDlg.h"
#include "ui/LogListModel.h"
#include "ui/UiDispatcher.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// CPU seconds of the calling thread, from its own /proc entry.
double ThreadCpuSeconds()
{
    std::ifstream in("/proc/thread-self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The command name may hold blanks: the fields are counted after it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14)
            user = std::atol(field.c_str());
        if (n == 15) {
            system = std::atol(field.c_str());
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Accounts chosen across the list, as a user picking one after another
// would; each panel but the first few is then shown for the first time.
constexpr int kSwitches = 20;

// From choosing an account until the window shows its panel painted.
void MeasureSwitches(CVendraDlg& window, UiDispatcher& dispatcher, const std::vector<WindowAccount>& accounts,
                     ScanFigures& f)
{
    const int count = std::min(kSwitches, static_cast<int>(accounts.size()));
    double total = 0;
    for (int n = 0; n < count; ++n) {
        const uint32_t uin = accounts[accounts.size() * static_cast<size_t>(n) / static_cast<size_t>(count)].uin;
        const auto start = std::chrono::steady_clock::now();
        window.SelectAccount(uin);
        dispatcher.DrainNow();
        window.repaint();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        f.switchMaxMs = std::max(f.switchMaxMs, ms);
        // The frames between two choices, as between a user's clicks.
        QCoreApplication::processEvents();
    }
    f.switchMs = count > 0 ? total / count : 0;
}

// What each account played, read from its panel's log as the user sees it.
void CountPlay(CVendraDlg& window, ScanFigures& f)
{
    std::vector<PlayCounts> counts;
    for (const auto& [uin, panel] : window.Registry().Panels()) {
        PlayCounts& c = counts.emplace_back();
        const LogLines& lines = panel->LogModel().Lines();
        for (size_t i = 0; i < lines.Count(); ++i)
            c.Count(lines.Line(i));
    }
    const FleetTally played = Tally(counts);
    f.counts = played.counts;
    f.fewestRounds = played.fewestRounds;
    f.accountsWelcomed = played.accountsWelcomed;
}

} // namespace

void ScanInWindow(const AccountContext& context, const std::vector<WindowAccount>& accounts, int seconds,
                  ScanFigures& f)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // One run per process: the application lives as long as the run.
    int argc = 1;
    char name[] = "bench_scan";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const std::string folder = std::filesystem::temp_directory_path().string();
    CGameConfig config(folder + "/bench_scan_unused.xml", folder + "/bench_scan_unused.key");
    for (const WindowAccount& account : accounts)
        config.GetSettings(account.uin) = account.settings;
    UiDispatcher dispatcher;
    auto window = std::make_unique<CVendraDlg>(dispatcher);
    window->Attach(context, config, QUrl());
    window->show();
    QCoreApplication::processEvents();
    f.baselineKb = StatusField("VmRSS");
    for (const WindowAccount& account : accounts)
        window->AddAccount(account.uin, "skey-" + std::to_string(account.uin))->StartButton()->click();
    // The UI thread is measured while every account is logged in and scans.
    const double ui0 = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    f.uiCpu = ThreadCpuSeconds() - ui0;
    f.uiSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.runningKb = StatusField("VmRSS");
    f.threads = StatusField("Threads");
    MeasureSwitches(*window, dispatcher, accounts, f);
    CountPlay(*window, f);
    window.reset();
}

#include "WindowRun.h"

#include "ProcessStatus.h"

#include "config/CGameConfig.h"
#include "ui/CVendraDlg.h"
#include "ui/UiDispatcher.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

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
    const double ui0 = ThreadCpuSeconds();
    for (const WindowAccount& account : accounts)
        window->AddAccount(account.uin, "skey-" + std::to_string(account.uin))->StartButton()->click();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    f.uiCpu = ThreadCpuSeconds() - ui0;
    f.runningKb = StatusField("VmRSS");
    f.threads = StatusField("Threads");
    for (const WindowAccount& account : accounts)
        if (window->Registry().Find(account.uin)->ShownStats() != CAccountRunner::InitialStats())
            ++f.accountsWelcomed;
    window.reset();
}

// The program without its window: logs one or more accounts in and scans
// until stopped, printing each account's activity log as it grows.

#include "app/HeadlessRun.h"

#include "app/ConsoleView.h"
#include "app/HeadlessLogin.h"
#include "app/Terminal.h"
#include "logic/CAccountRunner.h"
#include "notify/NotifierSetup.h"
#include "startup/StartupData.h"

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace {

constexpr uint32_t kDemoAccount = 20260001;

struct HeadlessAccount {
    std::unique_ptr<ConsoleView> view;
    std::unique_ptr<CAccountRunner> runner; // after the view: it shows there
};

std::string SpeedText(double speed)
{
    std::ostringstream text;
    text << speed;
    return text.str();
}

void PrintBanner(const Options& options, const StartupData& startup)
{
    std::string accounts;
    for (uint32_t uin : options.uins)
        accounts += " " + std::to_string(uin);
    std::cerr << "Kestrune without its window. Accounts:" << accounts << "\n"
              << "World: "
              << (startup.EmbeddedWorldRunning() ? "embedded, on loopback (game proxy " +
                                                       startup.EndpointsInForce().game_proxy.HostPort() + ")"
                                                 : "the real game servers")
              << (options.speed != 1.0 ? ", clock " + SpeedText(options.speed) + " times real time" : "") << "\n"
              << "Logs: " << startup.Folders().LogFolder() << "/<QQ number>/<date>.txt. Ctrl+C stops.\n";
}

// The notifier of main/notify without the desktop channel, which needs a
// window; null (and said) when the settings cannot make one.
std::unique_ptr<CNotifier> HeadlessNotifier(StartupData& startup, const AccountContext& context)
{
    const CGameConfig& config = startup.Config();
    if (!config.notify_error.empty())
        std::cerr << "vendra: " << config.notify_error << "\n";
    std::string error;
    std::unique_ptr<CNotifier> notifier = MakeNotifier(config.notify, *context.scheduler, *context.clock, nullptr, error);
    if (!notifier)
        std::cerr << "vendra: notifications off: " << error << "\n";
    return notifier;
}

} // namespace

int RunHeadless(const Options& given)
{
    std::string error;
    Options options = given;
    if (options.uins.empty())
        options.uins.push_back(kDemoAccount);
    StartupData startup;
    if (startup.Load({options.speed}, error) != 0) {
        std::cerr << "vendra: " << error << "\n";
        return 1;
    }
    PrintBanner(options, startup);

    AccountContext context = startup.Accounts();
    const std::unique_ptr<CNotifier> notifier = HeadlessNotifier(startup, context);
    context.notices = notifier.get();
    context.reconnect_alarm_ms = int64_t{startup.Config().notify.reconnect_alarm_minutes} * 60'000;
    std::vector<HeadlessAccount> accounts;
    for (uint32_t uin : options.uins) {
        bool inputEnded = false;
        const std::optional<std::string> skey = LogInFromTerminal(context, startup.Config(), uin,
                                                                  options.save_password, inputEnded);
        if (inputEnded)
            break;
        if (!skey)
            continue;
        HeadlessAccount& account = accounts.emplace_back();
        account.view = std::make_unique<ConsoleView>(uin);
        account.runner = std::make_unique<CAccountRunner>(context, uin, *skey,
                                                          startup.Config().GetSettings(uin), *account.view);
        account.runner->ToggleScan();
        // A saved login went into config.xml; a failure is the account's to show.
        if (const std::string failure = startup.Config().TakeSaveFailure(); !failure.empty())
            account.runner->ReportProblem(std::string(CGameConfig::kSaveFailedText) + failure,
                                           NoticeKind::ConfigUnwritable, failure);
    }
    if (accounts.empty()) {
        std::cerr << "vendra: no account is playing\n";
        return terminal::StopRequested() ? 0 : 1;
    }
    while (!terminal::StopRequested())
        SystemClock::Instance().SleepMs(100);
    // Every scan is asked to end first, so that they all end within one tick.
    for (HeadlessAccount& account : accounts)
        account.runner->RequestStop();
    accounts.clear();
    return 0;
}

// vendra without its window: logs one or more accounts in and scans until
// stopped, printing each account's activity log as it grows. See --help.

#include "app/ConsoleView.h"
#include "app/HeadlessLogin.h"
#include "app/Options.h"
#include "app/Terminal.h"
#include "logic/CAccountRunner.h"
#include "startup/StartupData.h"

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace {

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
              << "Logs: logs/<QQ number>/<date>.txt in this folder. Ctrl+C stops.\n";
}

// The saved password value when config.xml has one, else the one typed;
// a saved one that cannot be read is said before the prompt.
std::optional<std::string> PasswordFor(CGameConfig& config, uint32_t uin)
{
    const auto saved = config.saved_accounts.find(uin);
    if (saved != config.saved_accounts.end() && !saved->second.empty())
        return saved->second;
    if (const std::string reason = config.UnreadablePassword(uin); !reason.empty())
        std::cerr << "QQ " << uin << ": " << CGameConfig::kUnreadablePasswordText << " (" << reason << ")\n";
    return terminal::ReadLine("QQ " + std::to_string(uin) + " 密码: ", true);
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<Options> options = ParseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "vendra: " << error << "\n(vendra --help tells more)\n";
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    terminal::InstallStopHandler();
    StartupData startup;
    if (startup.Load({options->speed}, error) != 0) {
        std::cerr << "vendra: " << error << "\n";
        return 1;
    }
    PrintBanner(*options, startup);

    const AccountContext context = startup.Accounts();
    std::vector<HeadlessAccount> accounts;
    for (uint32_t uin : options->uins) {
        const std::optional<std::string> password = PasswordFor(startup.Config(), uin);
        if (!password)
            break;
        const HeadlessLoginResult login = LogInHeadless(context.endpoints, startup.Config(), uin, *password);
        if (login.result != 0) {
            std::cerr << "vendra: " << uin << ": " << login.error << "\n";
            continue;
        }
        HeadlessAccount& account = accounts.emplace_back();
        account.view = std::make_unique<ConsoleView>(uin);
        account.runner = std::make_unique<CAccountRunner>(context, uin, login.skey,
                                                          startup.Config().GetSettings(uin), *account.view);
        account.runner->ToggleScan();
        // The login saved config.xml; a failure is the account's to show.
        if (const std::string failure = startup.Config().TakeSaveFailure(); !failure.empty())
            account.runner->ReportProblem(std::string(CGameConfig::kSaveFailedText) + failure);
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

// vendra: the window where there is a display, else (or with --headless)
// the same accounts and rounds without it. See --help.

#include "app/HeadlessLogin.h"
#include "app/HeadlessRun.h"
#include "app/HistoryCommand.h"
#include "app/Options.h"
#include "app/Terminal.h"
#include "config/UserFolders.h"
#include "service/ServiceMain.h"
#include "ui/CVendraApp.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <optional>

namespace {

bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

// The window's texts are UTF-8, whatever locale the program was started
// in: under C or another narrow locale (a bare container, env -i) Xlib
// would label window titles with the wrong encoding, so the window runs
// with Debian's built-in C.UTF-8 character type instead.
void UseUtf8Text()
{
    const bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    if (utf8)
        return;
    const char* all = std::getenv("LC_ALL");
    setenv(all != nullptr && *all != '\0' ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
}

// The accounts of the command line, logged in on the terminal.
std::vector<LoginOutcome> LogInGiven(const Options& options, const AccountContext& context, CGameConfig& config)
{
    std::vector<LoginOutcome> logins;
    for (uint32_t uin : options.uins) {
        bool inputEnded = false;
        const std::optional<std::string> skey = LogInFromTerminal(context, config, uin, options.save_password,
                                                                  inputEnded);
        if (inputEnded)
            break;
        if (skey)
            logins.push_back({uin, *skey, true});
    }
    return logins;
}

ServiceOptions ServiceOptionsOf(const Options& options)
{
    ServiceOptions service;
    service.speed = options.speed;
    const size_t colon = options.api.rfind(':');
    service.api_host = options.api.substr(0, colon);
    if (service.api_host.size() > 2 && service.api_host.front() == '[' && service.api_host.back() == ']')
        service.api_host = service.api_host.substr(1, service.api_host.size() - 2);
    service.api_port = std::stoi(options.api.substr(colon + 1));
    return service;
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
        std::cout << UsageText() << "\n" << UserFolders::Current().Describe();
        return 0;
    }
    if (options->history)
        return RunHistory(*options->history, std::cout, std::cerr);
    if (options->service)
        return RunService(ServiceOptionsOf(*options));
    terminal::InstallStopHandler();
    if (options->headless)
        return RunHeadless(*options);
    if (!HasDisplay()) {
        std::cerr << "vendra: no display ($DISPLAY and $WAYLAND_DISPLAY are unset): running without the window\n";
        return RunHeadless(*options);
    }
    UseUtf8Text();
    const auto logins = [&](const AccountContext& context, CGameConfig& config) {
        return LogInGiven(*options, context, config);
    };
    return CVendraApp::Run(argc, argv, {options->speed}, logins, [] { return terminal::StopRequested(); });
}

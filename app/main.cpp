// vendra without its window: logs one account in and scans until stopped,
// printing the account's activity log as it grows. With world="embedded"
// in config.xml (the shipped default) it first starts the world on loopback.
//
// Usage: vendra [--uin N] [--speed X] < password
// The password is the first line of standard input (typed without echo on a
// terminal). --speed runs the embedded world and the account's clock X times
// faster than real time.

#include "app/HeadlessAccount.h"
#include "config/CGameConfig.h"
#include "model/CDataConfig.h"
#include "world/EmbeddedWorld.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

namespace {

constexpr uint32_t kDemoAccount = 20260001;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

struct Options {
    uint32_t uin = kDemoAccount;
    double speed = 1.0;
};

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        char* end = nullptr;
        if (name == "--uin")
            options.uin = static_cast<uint32_t>(std::strtoul(argv[i + 1], &end, 10));
        else if (name == "--speed")
            options.speed = std::strtod(argv[i + 1], &end);
        if (end == nullptr || *end != '\0' || options.uin == 0 || !(options.speed > 0))
            return std::nullopt;
    }
    if (argc % 2 == 0)
        return std::nullopt;
    return options;
}

// One line of standard input; a terminal does not echo it.
std::string ReadSecretLine(const char* prompt)
{
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::cerr << prompt << std::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    return line;
}

std::string AskCaptcha(const std::string& image)
{
    std::ofstream("captcha.bmp", std::ios::binary) << image;
    std::cerr << "验证码 (captcha.bmp): " << std::flush;
    std::string text;
    std::getline(std::cin, text);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: vendra [--uin N] [--speed X] < password\n";
        return 2;
    }
    CGameConfig& config = CGameConfig::Instance();
    if (config.Load() != 0) {
        std::cerr << "vendra: config.xml: " << config.LastError() << "\n";
        return 1;
    }
    std::unique_ptr<IClock> scaled;
    IClock* clock = &SystemClock::Instance();
    if (options->speed != 1.0) {
        scaled = std::make_unique<ScaledClock>(options->speed, SystemClock::Instance().NowMs());
        clock = scaled.get();
    }
    Endpoints endpoints = config.endpoints;
    world::EmbeddedWorld embedded(*clock);
    std::string error;
    if (endpoints.embedded_world) {
        if (embedded.Start({}, error) != 0) {
            std::cerr << "vendra: the embedded world does not start: " << error << "\n";
            return 1;
        }
        embedded.PointEndpoints(endpoints);
    } else if (options->speed != 1.0) {
        std::cerr << "vendra: --speed needs the embedded world\n";
        return 2;
    }
    CDataConfig data;
    if (data.LoadAll("xml") != 0) {
        std::cerr << "vendra: " << data.LastError() << "\n";
        return 1;
    }
    HeadlessAccount account(config, endpoints, data, *clock);
    const std::string password = ReadSecretLine(("QQ " + std::to_string(options->uin) + " 密码: ").c_str());
    if (account.LogIn(options->uin, password, AskCaptcha, error) != 0) {
        std::cerr << "vendra: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    if (account.StartScan() != 0) {
        std::cerr << "vendra: the scan does not start\n";
        return 1;
    }
    while (!stopRequested)
        SystemClock::Instance().SleepMs(100);
    account.Stop();
    return 0;
}

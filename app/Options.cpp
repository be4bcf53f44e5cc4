/*
 * Turns the command line into an Options, or into no value and an error text. A first word of
 * history hands the rest to ParseHistory, which has its own set of options; anything else is read
 * by ParseOptions, in one pass from left to right. Small parsers check numbers, days and
 * addresses, and the first wrong word ends the parse. A help option ends it too, successfully, so
 * the words after it are not looked at.
 */
#include "app/Options.h"

#include "startup/StartupData.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

// A QQ number: decimal digits only, representable in 32 bits, above 10000.
bool ParseUin(const std::string& text, uint32_t& uin)
{
    // Ten digits is the length of 4294967295, so this limit keeps strtoull from overflowing. The
    // digit test also refuses the signs and leading spaces strtoull would accept. Leading zeros
    // count towards the ten: 0000012345 is read as 12345.
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // 10001 is the lowest number accepted. 4294967296 has ten digits too, so the upper bound is
    // needed before the cast narrows the value to 32 bits.
    if (value <= 10000 || value > UINT32_MAX)
        return false;
    uin = static_cast<uint32_t>(value);
    return true;
}

bool ParseSpeed(const std::string& text, double& speed)
{
    char* end = nullptr;
    // strtod reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would look like a failure here.
    errno = 0;
    speed = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so 2x fails, and nan fails the range test because its
    // comparisons are false. speed is overwritten even on failure; the caller then returns no
    // options.
    return !text.empty() && errno == 0 && end != nullptr && *end == '\0' &&
           speed >= StartupOptions::kMinSpeed && speed <= StartupOptions::kMaxSpeed;
}

// A calendar day "YYYY-MM-DD" that exists (no 2026-02-30).
bool ParseDay(const std::string& text)
{
    std::tm day {};
    // strptime alone would take 2026-3-5, which has eight characters; the length test refuses it.
    // A null end covers both a wrong length and a text that does not parse.
    const char* end = text.size() == 10 ? ::strptime(text.c_str(), "%Y-%m-%d", &day) : nullptr;
    if (end == nullptr || *end != '\0')
        return false;
    // mktime moves a day that does not exist into the next month: 2026-02-30 becomes March 2,
    // which differs from the day and month typed. The copy keeps the parsed date for that
    // comparison.
    std::tm normal = day;
    normal.tm_isdst = -1;
    std::mktime(&normal);
    return normal.tm_mday == day.tm_mday && normal.tm_mon == day.tm_mon;
}

// HOST:PORT (an IPv6 host in brackets), the port decimal up to 65535.
bool ValidApiAddress(const std::string& text)
{
    // The last colon splits host from port, so the colons inside [::1]:8750 stay with the host.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || colon + 6 < text.size())
        return false;
    const std::string port = text.substr(colon + 1);
    // The digit test comes first and at most five characters remain, so stoi can neither throw nor
    // overflow; 65535 passes and 65536 does not.
    return port.find_first_not_of("0123456789") == std::string::npos && std::stoi(port) <= 65535;
}

// The words after `vendra history`.
std::optional<Options> ParseHistory(int argc, const char* const* argv, std::string& error)
{
    Options options;
    // Created before any word is read, so history is set even when --help returns early.
    HistoryRequest& request = options.history.emplace();
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        // Tested before the value is looked for, so a mistyped last option is reported as unknown
        // and not as lacking a value.
        if (name != "--uin" && name != "--from" && name != "--to" && name != "--per" && name != "--format") {
            error = "history: unknown option " + name;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = "history: " + name + " needs a value";
            return std::nullopt;
        }
        // Steps over the value, so the loop's own increment lands on the next option. Whatever
        // follows is taken as the value: in --from --to, the second word fails as a day.
        const std::string value = argv[++i];
        if (name == "--uin") {
            if (!ParseUin(value, request.uin)) {
                error = "history: --uin " + value + ": a QQ number is a whole number above 10000 and at most 4294967295";
                return std::nullopt;
            }
        } else if (name == "--from" || name == "--to") {
            if (!ParseDay(value)) {
                error = "history: " + name + " " + value + ": a day is written YYYY-MM-DD";
                return std::nullopt;
            }
            (name == "--from" ? request.from : request.to) = value;
        } else if (name == "--per") {
            if (value != "round" && value != "day") {
                error = "history: --per " + value + ": round or day";
                return std::nullopt;
            }
            request.perDay = value == "day";
        } else {
            if (value != "csv" && value != "table") {
                error = "history: --format " + value + ": csv or table";
                return std::nullopt;
            }
            request.table = value == "table";
        }
    }
    // Days written YYYY-MM-DD sort as text in calendar order, so 2026-02-01 is less than
    // 2026-10-01 without conversion. Equal days pass and ask for that one day.
    if (!request.from.empty() && !request.to.empty() && request.to < request.from) {
        error = "history: --to " + request.to + " is before --from " + request.from;
        return std::nullopt;
    }
    return options;
}

} // namespace

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error)
{
    // Only the first word selects this; where an option is expected later, history is refused as
    // unknown.
    if (argc > 1 && std::string(argv[1]) == "history")
        return ParseHistory(argc, argv, error);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        if (name == "--headless" || name == "--save-password") {
            (name == "--headless" ? options.headless : options.save_password) = true;
            continue;
        }
        if (name == "--service") {
            options.service = true;
            continue;
        }
        // The flags without a value have already continued the loop, so each name that passes here
        // takes one.
        if (name != "--uin" && name != "--speed" && name != "--api") {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        uint32_t uin = 0;
        if (name == "--uin") {
            if (!ParseUin(value, uin)) {
                error = "--uin " + value + ": a QQ number is a whole number above 10000 and at most 4294967295";
                return std::nullopt;
            }
            // A number given twice is kept once, at its first place, so the order of the accounts
            // is the order typed.
            if (std::find(options.uins.begin(), options.uins.end(), uin) == options.uins.end())
                options.uins.push_back(uin);
        } else if (name == "--api") {
            if (!ValidApiAddress(value)) {
                error = "--api " + value + ": an address is HOST:PORT, the port from 0 to 65535";
                return std::nullopt;
            }
            options.api = value;
        } else if (!ParseSpeed(value, options.speed)) {
            // Only --speed gets this far, since the name test above let just three options
            // through.
            error = "--speed " + value + ": the clock speed is a number from 1 to 1000";
            return std::nullopt;
        }
    }
    return options;
}

std::string UsageText()
{
    // A raw string keeps quotes and line breaks as written; a closing parenthesis directly
    // followed by a double quote would end it early.
    return R"(usage: vendra [--headless] [--uin N]... [--save-password] [--speed X]
       vendra --service [--api HOST:PORT] [--speed X]
       vendra history [--uin N] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
                      [--per round|day] [--format csv|table]
       vendra --help

Plays the game for one or more QQ accounts. With a display, in the window:
the login dialog opens at start, unless accounts are given with --uin;
closing the window ends the program. With --headless, or where there is no
display ($DISPLAY and $WAYLAND_DISPLAY unset), without a window: each account
logs in over the web, then scans in rounds until Ctrl+C, its activity log
printed behind its number.

Options:
  --headless  no window, even where there is a display.
  --uin N     a QQ number to play (above 10000), logged in at start and
              scanning at once; repeat it for several accounts in one
              process. Without a window and without --uin: the demo account
              20260001. Each account's password is asked for in turn on the
              terminal (typed without echo), unless config.xml holds a saved
              password for it. Nothing in config.xml changes.
  --save-password  the logins of --uin are saved in config.xml as the
              login dialog's "保存登录" saves them (the password, and the
              number as the last login), so that the next start asks no more.
  --speed X   the clock runs X times faster than real time (1 to 1000);
              only with the embedded world (world="embedded").
  --help      this text.

Service: `vendra --service` runs under systemd (see the README): no window,
no prompt; it logs in and scans every account of config.xml that has a
saved password and start_with_service="1", writes its lines to standard
output for the journal, reads config.xml again on SIGHUP and ends every
scan on SIGTERM. Its control API, metrics (/metrics) and dashboard (/)
listen on --api (default 127.0.0.1:8750; port 0 takes a free one); every
API request needs the token kept in control.token in the data folder,
and the address taken is written to control.url.

History: `vendra history` prints the rounds kept in history.db, without
the window and without logging in: by default every account's rounds, all
of them, as CSV (UTF-8, a header line, a row per round).
  --uin N     only this account's rounds.
  --from D, --to D  only the rounds that ended on these local days and the
              days between (YYYY-MM-DD, both included).
  --per day   a row per day, the rounds of the day added up (of all the
              accounts together without --uin).
  --format table  aligned columns for the terminal instead of CSV.

Folders: a build keeps everything in the folder it is started in (normally
the build's bin/ folder), and so does a copy whose folder holds a file named
"portable", in the program's own folder. Installed, config.xml is in
$XDG_CONFIG_HOME/kestrune/ (~/.config/kestrune/; the shipped one is copied
there at the first start), logs/, history.db and captcha.bmp in
$XDG_DATA_HOME/kestrune/ (~/.local/share/kestrune/), the game data and the
world's files in the installation's share/kestrune/. The files:
  config.xml               saved accounts, settings and endpoints; with
                           world="embedded" (the shipped default) the program
                           runs its own simulated world on loopback. A build
                           copies the shipped one only when there is none
  xml/                     the game data: items.xml, promotion.xml,
                           SpecialGuest.xml
  world.json, accounts.json  the embedded world's stores and login accounts
  logs/<QQ number>/<date>.txt  each account's activity log
  history.db               what every round of every account earned
  captcha.bmp              a captcha to read, when a login asks for one
  control.token, control.url  the service's API token and address
  vendra.lock              held while the program runs: a second program
                           for the same folder brings its window to the front
  password.key             the key of the saved passwords, always in
                           $XDG_CONFIG_HOME/kestrune/ (~/.config/kestrune/)
)";
}

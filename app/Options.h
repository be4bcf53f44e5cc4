#pragma once
// The headless program's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// `vendra history ...`: the round history printed from history.db.
struct HistoryRequest {
    uint32_t uin = 0; // 0: every account
    // Local days "YYYY-MM-DD", both included; empty: no bound.
    std::string from;
    std::string to;
    bool perDay = false; // a row per day (summed) instead of per round
    bool table = false;  // a table for the terminal instead of CSV
};

struct Options {
    std::vector<uint32_t> uins;
    double speed = 1.0;
    bool help = false;
    bool headless = false;
    // vendra --service: the accounts marked to start with the service, under
    // systemd, with the control API on `api` ("host:port").
    bool service = false;
    std::string api = "127.0.0.1:8750";
    // A password typed on the terminal is saved in config.xml.
    bool save_password = false;
    std::optional<HistoryRequest> history;
};

// The options, or nothing with error saying what is wrong.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
// What --help prints.
std::string UsageText();

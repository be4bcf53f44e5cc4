#pragma once
// The headless program's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    std::vector<uint32_t> uins;
    double speed = 1.0;
    bool help = false;
    bool headless = false;
    // A password typed on the terminal is saved in config.xml.
    bool save_password = false;
};

// The options, or nothing with error saying what is wrong.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
// What --help prints.
std::string UsageText();

#pragma once
// Whole-number command-line options of a benchmark, as a table of names,
// fields and bounds, so that a parent can hand them on to its child too.

#include <cstdlib>
#include <string>

template <class Options>
struct NumberOption {
    const char* name;
    int Options::*field;
    int min;
    int max;
};

// False when name is not in the table or value is out of its bounds.
template <class Options, size_t N>
bool ParseNumber(const NumberOption<Options> (&table)[N], const std::string& name, const std::string& value,
                 Options& o)
{
    for (const NumberOption<Options>& option : table) {
        if (name == option.name) {
            const int n = std::atoi(value.c_str());
            o.*option.field = n;
            return n >= option.min && n <= option.max;
        }
    }
    return false;
}

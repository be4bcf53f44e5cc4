#pragma once
// printf into a string, for the log lines that are built piece by piece.

#include <cstdarg>
#include <string>

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

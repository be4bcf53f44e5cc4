#pragma once
// The headless program's terminal: Ctrl+C and SIGTERM as a stop request,
// and lines read from standard input, a secret one without echo. The
// terminal's echo is always given back as it was, also when Ctrl+C comes
// during a prompt.

#include <optional>
#include <string>

namespace terminal {

// Ctrl+C and SIGTERM set the stop request and interrupt a pending read.
void InstallStopHandler();
bool StopRequested();

// One line of standard input (without its line break), with the prompt on
// standard error when standard input is a terminal. Nothing when input
// ended before any character or a stop was requested.
std::optional<std::string> ReadLine(const std::string& prompt, bool secret);

} // namespace terminal

#pragma once
// Text that came from a peer (names, messages) is shown and logged as text:
// a line break in it could forge a log line, an escape sequence could drive
// the terminal the headless program writes to.

#include <string>
#include <string_view>

// The text with every control character (C0, DEL and, as UTF-8, C1)
// replaced by "?"; everything else stays byte for byte.
std::string WithoutControls(std::string_view text);

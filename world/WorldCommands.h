#pragma once
// The world's own table of command numbers. It is written apart from the
// client's table on purpose: when one side numbers a message wrongly, the
// other side notices instead of agreeing with it.

#include <string>

namespace world {

// Number of a server message (Mse...) or client request (Mce...), or -1.
int CommandOf(const std::string& name);
// Name of a command number, or an empty string when the number is unknown.
const std::string& NameOf(int command);
// True for the numbers of client requests (the only ones a client may send).
bool IsClientCommand(int command);

} // namespace world

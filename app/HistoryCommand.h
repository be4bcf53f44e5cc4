#pragma once
// `vendra history`: history.db of the working folder printed on standard
// output, without the window and without logging in.

#include "app/Options.h"

#include <iosfwd>

// 0, or 1 with a message on `err` when there is no history to read.
int RunHistory(const HistoryRequest& request, std::ostream& out, std::ostream& err);

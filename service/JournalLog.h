#pragma once
// The service's lines on standard output in the form journald reads: each
// line starts with its syslog priority "<N>". Under systemd (JOURNAL_STREAM
// names our standard output) the journal stamps the lines itself, so they
// carry no stamp of their own; elsewhere they start with the local time.

#include <string>

namespace journal {

// The priorities of sd-daemon(3).
enum Priority { kError = 3, kWarning = 4, kNotice = 5, kInfo = 6 };

// Whether standard output is the journal's stream (read once).
bool ToJournal();
// One line; lines of several threads never mix. Line breaks inside text
// become spaces, so that one call stays one journal entry.
void Line(Priority priority, const std::string& text);
// What Line writes, for the tests: `stamp` is the time text, empty under the journal.
std::string Format(Priority priority, const std::string& text, const std::string& stamp);

} // namespace journal

// Whether a file descriptor is the systemd journal's stream, so that the lines written to it
// can carry the journal's priority prefixes ("<3>" error, "<4>" warning).
#pragma once

#include <string>
#include <string_view>

// True when JOURNAL_STREAM ("device:inode", as the service manager sets it) names the file
// that descriptor `fd` is open on; false without the variable, or for any other file (a
// terminal or a cron pipe that inherited the variable).
bool IsJournalStream(int fd);

// The priority prefixes the journal reads at the start of a line.
inline constexpr std::string_view kJournalError = "<3>";
inline constexpr std::string_view kJournalWarning = "<4>";

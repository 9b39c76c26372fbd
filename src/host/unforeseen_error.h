// The one failure type nobody below the run driver handles: an operating-system call
// failed in a way no caller decides on. It carries the run's error number (53 file not
// found, 61 disk full, 70 permission denied, 76 path not found, ...).
#pragma once

#include <string>

struct UnforeseenError {
  int number;          // error number shown as "Error  61  occured"
  std::string where;   // what was being done and on which host path ("writing /x/DIR1.BAK")
  int host_error = 0;  // the errno value of the host call that failed, 0 when none did
};

// Error numbers of the run.
inline constexpr int kErrIllegalFunction = 5;
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrBadFileName = 52;
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrBadFileMode = 54;
inline constexpr int kErrDeviceIo = 57;
inline constexpr int kErrDiskFull = 61;
inline constexpr int kErrPastEnd = 62;
inline constexpr int kErrBadRecordNumber = 63;
inline constexpr int kErrBadName = 64;  // a name no file can have
inline constexpr int kErrTooManyFiles = 67;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrPathAccess = 75;
inline constexpr int kErrPathNotFound = 76;

// Maps an errno value of the host to the run's error number.
int ErrorNumberFromErrno(int err);

// The run's text for an error number ("Disk full").
std::string ErrorNumberText(int number);

// `text` as one line of plain text for standard error: every control byte (a line end, an
// escape that a terminal would obey) shown as "?". Paths and words from the board's files
// and the command line reach the operator's terminal and mail only through it.
std::string OneLineOfText(std::string text);

// The one line an unforeseen stop leaves on standard error: "vorla: " + what was being
// done, on which host path (relative to `run_dir` when inside it) + ": " + the system's
// reason ("vorla: writing c/BBS/MAIN/DIR1.BAK: No space left on device").
std::string ErrorReportLine(const UnforeseenError& error, const std::string& run_dir);

// Throws UnforeseenError for errno value `err` (never returns).
[[noreturn]] void ThrowHostError(int err, const std::string& where);

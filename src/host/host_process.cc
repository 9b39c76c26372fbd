/*
 * Wraps single POSIX calls, caching nothing.
 */
#include "host/host_process.h"

#include <unistd.h>

#include <climits>
#include <csignal>

static_assert(kStandardOutput == STDOUT_FILENO && kStandardError == STDERR_FILENO);

std::optional<std::string> CurrentHostFolder() {
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return std::nullopt;
  return std::string(cwd);
}

// The setting is process-wide and survives exec, so programs started later ignore SIGPIPE too.
void IgnoreClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

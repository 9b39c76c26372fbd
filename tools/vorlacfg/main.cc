// vorlacfg: makes and reads VORLA.CNF and checks an installation (see --help).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/host_process.h"
#include "host/posix_host_fs.h"
#include "vorlacfg/vorlacfg_command.h"

// Joins the command line to the real file system and clock: RunVorlacfg does the work and fills
// two strings in memory, which are printed only once it has returned, and its result becomes the
// exit status.
int main(int argc, char** argv) {
  const std::optional<std::string> cwd = CurrentHostFolder();
  if (!cwd) {
    std::fputs("vorlacfg: cannot read the current folder\n", stderr);
    return 1;
  }
  PosixHostFs fs;
  SystemClock clock;
  ToolOutput output;
  const int status =
      RunVorlacfg(std::vector<std::string>(argv + 1, argv + argc), fs, clock, *cwd, &output);
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  return status;
}

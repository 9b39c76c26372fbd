// The vorlacfg command line: make, show, init and check, with their messages. main() only
// hands over the arguments and the real file system; tests call it on a folder of their own.
#pragma once

#include <string>
#include <vector>

#include "host/clock.h"
#include "host/host_fs.h"

struct ToolOutput {
  std::string out;  // standard output
  std::string err;  // standard error
};

// `args` without the program name; relative file names start at the host folder
// `current_dir`. Returns the exit status: 0 done, 1 bad input or an incomplete
// installation (nothing written), 2 a wrong command line.
int RunVorlacfg(const std::vector<std::string>& args, HostFs& fs, Clock& clock,
                const std::string& current_dir, ToolOutput* output);

// The installation check: what a VORLA run started in a folder would find there, found by
// reading only. It writes nothing and changes no file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/clock.h"
#include "dos/host_fs.h"

struct CheckReport {
  std::string text;                   // the report, one fact a line
  std::vector<std::string> problems;  // what a run would miss; empty when complete
};

// Looks at the installation in host folder `current_dir` as a run with the DOS command
// tail `tail` (/CONF:nn, /ALLF) would: the configuration, VORLA.DRV, CNAMES.@@@, the
// selection file, every selected conference's directory list, DIR files (entries by
// status, whether a run would back them up and rewrite them), upload directories, the
// folders the run writes into and the operator's listing pieces. A read failure throws
// UnforeseenError.
CheckReport CheckInstallation(HostFs& fs, Clock& clock, const std::string& current_dir,
                              std::string_view tail);

// The installation check: what a VORLA run started in a folder would meet there, found by
// reading only. It writes nothing, changes no file and takes no lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/clock.h"
#include "host/host_fs.h"

struct CheckReport {
  std::string text;  // the report, one fact a line
  // Each stop the run would meet, in the order the run meets them ("<path> (<host path>):
  // <cause>; the run stops: \"Error  76  occured\""); the run ends at the first.
  std::vector<std::string> stops;
  // What the run goes on past: conferences and directories it skips, DIR files it leaves
  // as they are.
  std::vector<std::string> notes;
};

// Looks at the installation in host folder `current_dir` as a run with the DOS command
// tail `tail` (/CONF:nn, /ALLF) would, walking the same conferences and directories: the
// drive map, the configuration, the files the run reads (missing ones), the files and
// folders it writes (a folder where a file goes, a missing folder, an unmapped drive, a
// blank name, no permission), the DIR files it backs up and rewrites, and the bytes it
// writes against the free space of each file system. A failure of the check itself
// throws UnforeseenError.
CheckReport CheckInstallation(HostFs& fs, Clock& clock, const std::string& current_dir,
                              std::string_view tail);

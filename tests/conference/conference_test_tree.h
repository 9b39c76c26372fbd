// A small in-memory BBS host for the conference tests: drive C: is the host folder /c, the
// current directory is /run, the clock is fixed, and a run state is wired to it all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/console.h"
#include "dos/dos_fs.h"
#include "run/run_state.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

// Remembers the run's message lines (what a run without a terminal prints).
class MessageDisplay : public Display {
 public:
  void Changed(const CellGrid&, int, int, bool) override {}
  void MessageLine(std::string_view text) override { lines.emplace_back(text); }
  void Finish(const CellGrid&, int, int) override {}
  std::vector<std::string> lines;
};

inline DriveMap TestDriveMap() {
  DriveMap drives;
  drives.roots['C' - 'A'] = "/c";
  return drives;
}

struct TestTree {
  TestTree()
      : clock(2026, 3, 14, 10, 0, 0),
        host(clock),
        fs(host, clock, TestDriveMap(), "/run"),
        console(display),
        run(fs, console, clock) {
    host.PutDir("/run");
    host.PutDir("/c");
    run.settings.A[18] = kProgramBanner;
    run.Stamp = MakeRunStamp(clock);
  }
  // The tree's midnight, for file times.
  const int64_t base = FixedClock::EpochOf(2026, 3, 14, 0, 0, 0);

  FixedClock clock;
  MemoryHostFs host;
  DosFs fs;
  MessageDisplay display;
  Console console;
  RunState run;
};

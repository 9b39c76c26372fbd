// The fixture BBS (fixture_bbs.h) in the in-memory host with a fixed clock, run in process
// through the run driver; every call of the run on the host can be watched.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conference/conference_test_tree.h"
#include "conference/fixture_bbs.h"
#include "run/run_driver.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

inline const int64_t kFixtureTime = FixedClock::EpochOf(2026, 3, 1, 12, 0, 0);

struct FixtureBoard {
  // `change`, when given, alters the board before any run.
  explicit FixtureBoard(const std::function<void(MemoryHostFs&)>& change = {})
      : clock(2026, 3, 14, 2, 30, 0), host(clock) {
    PutFixtureBbs(host, kFixtureTime);
    if (change) change(host);
  }
  int Run(const std::string& tail) {
    Platform platform{watched, clock, display, "/run"};
    platform.error_output = [this](std::string_view line) { errors.emplace_back(line); };
    return RunDriver(tail, platform);
  }
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const std::string& path : host.Entries("/")) {
      if (std::optional<std::string> bytes = host.GetFile(path)) files[path] = *bytes;
    }
    return files;
  }
  std::string File(const std::string& path) { return host.GetFile(path).value_or("<missing>"); }

  FixedClock clock;
  MemoryHostFs host;
  FaultyHostFs watched{host};
  MessageDisplay display;
  std::vector<std::string> errors;  // what the runs wrote on standard error
};

// How often a first and then a steady run with `tail` open each of `files`, in that order.
inline std::vector<int> OpenCounts(const std::string& tail, const std::vector<std::string>& files,
                                   const std::function<void(MemoryHostFs&)>& change = {}) {
  FixtureBoard board(change);
  std::vector<int> counts;
  std::map<std::string, int> seen;
  board.watched.SetHook([&](HostOp op, const std::string& path) {
    if (op == HostOp::kOpen) ++seen[path];
  });
  for (int run = 1; run <= 2; ++run) {
    seen.clear();
    board.clock.Set(2026, 3, 13 + run, 2, 30, 0);
    EXPECT_EQ(kExitNormal, board.Run(tail));
    for (const std::string& file : files) counts.push_back(seen[file]);
  }
  return counts;
}

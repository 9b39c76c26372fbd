// Whole runs over the fixture BBS (fixture_bbs.h), in process over the in-memory host.
// Every file a run creates or changes is compared byte for byte with its golden copy under
// tests/golden/conference/run<n>/, and the tree's listing with run<n>/MANIFEST.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "conference/conference_test_tree.h"
#include "conference/fixture_bbs.h"
#include "run/run_driver.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"

namespace {

const int64_t kFixtureTime = FixedClock::EpochOf(2026, 3, 1, 12, 0, 0);

// The fixture BBS in the in-memory host: drive C: at /c, the current directory /run.
void LoadFixture(MemoryHostFs& host) {
  host.PutDir("/c");
  host.PutDir("/run");
  PutFixtureBbs([&](const std::string& path, const std::string& bytes) {
    host.PutFile("/" + path, bytes, kFixtureTime);
  });
  host.PutDir("/c/BBS/STATS");
  host.PutDir("/c/BBS/MENUS");
}

std::map<std::string, std::string> Files(MemoryHostFs& host) {
  std::map<std::string, std::string> files;
  for (const std::string& path : host.Entries("/")) {
    if (std::optional<std::string> bytes = host.GetFile(path)) files[path] = *bytes;
  }
  return files;
}

// Golden files of a new run are written into folders that may not exist yet.
void MakeGoldenFolder(const std::string& relative_path) {
  const char* update = std::getenv("VORLA_UPDATE_GOLDEN");
  if (update == nullptr || std::string(update) != "1") return;
  const std::filesystem::path path =
      std::filesystem::path(VORLA_SOURCE_DIR) / "tests/golden" / relative_path;
  std::filesystem::create_directories(path.parent_path());
}

// Compares every file the run created or changed with its golden copy, and the listing of
// the whole tree (path, size, whether the run changed it) with the manifest.
void ExpectRunMatchesGolden(const std::string& run_name,
                            const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& after) {
  std::string manifest;
  for (const auto& [path, bytes] : after) {
    const auto old = before.find(path);
    const bool changed = old == before.end() || old->second != bytes;
    manifest += path + " " + std::to_string(bytes.size()) + (changed ? " written" : "") + "\n";
    if (changed) {
      SCOPED_TRACE(path);
      MakeGoldenFolder("conference/" + run_name + path);
      EXPECT_TRUE(MatchesGolden("conference/" + run_name + path, bytes));
    }
  }
  for (const auto& [path, bytes] : before) {
    if (after.count(path) == 0) manifest += path + " removed\n";
  }
  MakeGoldenFolder("conference/" + run_name + "/MANIFEST");
  EXPECT_TRUE(MatchesGolden("conference/" + run_name + "/MANIFEST", manifest));
}

TEST(WholeRunTest, FirstAndSecondRunMatchTheGoldenFiles) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};

  std::map<std::string, std::string> before = Files(host);
  ASSERT_EQ(kExitNormal, RunDriver("", platform));
  std::map<std::string, std::string> after = Files(host);
  ExpectRunMatchesGolden("run1", before, after);

  // The host adds an upload to the maintained DIR1 the next evening; the next night's run
  // counts DIR1 again and takes the counts of the unchanged, maintained RETDIR2 from the
  // statistics file.
  clock.Set(2026, 3, 14, 19, 5, 0);
  host.PutFile("/c/BBS/FILES/DIR1",
               *host.GetFile("/c/BBS/FILES/DIR1") +
                   "ZIPFIX.ZIP      31337  03-14-93  Repairs damaged archives\r\n",
               clock.NowEpoch());
  clock.Set(2026, 3, 15, 2, 30, 1);
  before = Files(host);
  ASSERT_EQ(kExitNormal, RunDriver("", platform));
  after = Files(host);
  ExpectRunMatchesGolden("run2", before, after);
}

}  // namespace

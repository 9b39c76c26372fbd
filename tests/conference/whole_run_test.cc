// Whole runs over the fixture BBS in tests/fixtures/conference/bbs: three selected
// conferences ("X", "Y", the main board marked "Y") and a skipped one, a DIR file shared by
// two conferences, upload and private-upload directories, a missing DIR file, DIR files with
// their marker line, with a stale marker and with no entry line, and a selection byte
// beyond the conference file. The text files of the tree are kept as files; the binary ones
// (configuration record, conference file, directory lists) are built below from tables.
// Every file a run creates or changes is compared byte for byte with its golden copy under
// tests/golden/conference/run<n>/, and the tree's listing with run<n>/MANIFEST.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "conference/conference_test_tree.h"
#include "run/run_driver.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"

namespace {

std::string ConfigBytes() {
  std::string b(kConfigRecordSize, ' ');
  using namespace config_field;
  PutText(&b, kBbsName, "Harbour Lights BBS");
  PutText(&b, kHostFolder, "C:\\BBS\\");
  PutText(&b, kStatsFolder, "C:\\BBS\\STATS\\");
  PutText(&b, kListingFolder, "C:\\BBS\\LIST\\");
  PutText(&b, kBulletinFile, "C:\\BBS\\BULLET1");
  b[kBulletinSwitch] = 'Y';
  b[kDirSummarySwitch] = 'Y';
  b[kTitleSwitch] = 'Y';
  b[kRecentUploadsSwitch] = 'Y';
  b[kPrivateUploadsSwitch] = 'Y';
  b[kUnusedSwitch] = 'N';
  b[kAllFilesEnabled] = 'Y';
  b[kCleanUpSwitch] = 'Y';
  b[kAllFilesDay] = '8';
  // Foreground and background of each colour slot.
  const std::map<int, std::pair<int, int>> kColours = {
      {1, {15, 1}}, {2, {14, 1}},  {3, {11, 1}},  {4, {10, 1}},  {5, {10, 0}},
      {6, {7, 1}},  {7, {15, 0}},  {8, {12, 1}},  {13, {9, 0}},  {14, {14, 0}},
      {15, {3, 0}}, {16, {10, 0}}, {17, {11, 0}}, {18, {15, 0}}, {19, {14, 0}}};
  for (const auto& [slot, colours] : kColours) {
    PutWord(&b, ConfigRecord::ColourOffset(slot), static_cast<uint16_t>(colours.first));
    PutWord(&b, ConfigRecord::ColourOffset(slot) + 2, static_cast<uint16_t>(colours.second));
  }
  return b;
}

std::string CnamesBytes() {
  return ConferenceFileBytes({
      {"Main Board", "C:\\BBS\\UPLOADS\\MAINUP", "C:\\BBS\\UPLOADS\\MAINPRV",
       "C:\\BBS\\MENUS\\DIRMAIN", "C:\\BBS\\MAIN.LST"},
      {"Sysops", "C:\\BBS\\SYSOP\\UP", "C:\\BBS\\SYSOP\\PRV", "C:\\BBS\\MENUS\\DIRSYS",
       "C:\\BBS\\SYSOP.LST"},
      {"Amiga", "C:\\BBS\\AMIGA\\AMUP", "", "C:\\BBS\\MENUS\\DIRAMIGA", "C:\\BBS\\AMIGA.LST"},
      {"Retro", "C:\\BBS\\RETRO\\RETUP", "C:\\BBS\\RETRO\\RETPRV", "C:\\BBS\\MENUS\\DIRRETRO",
       "C:\\BBS\\RETRO.LST"},
  });
}

const int64_t kFixtureTime = FixedClock::EpochOf(2026, 3, 1, 12, 0, 0);

// Copies the fixture's text files into the host and adds the binary ones.
void LoadFixture(MemoryHostFs& host) {
  const std::filesystem::path root =
      std::filesystem::path(VORLA_SOURCE_DIR) / "tests/fixtures/conference/bbs";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    host.PutFile("/" + std::filesystem::relative(entry.path(), root).generic_string(), bytes.str(),
                 kFixtureTime);
  }
  host.PutDir("/c/BBS/STATS");
  host.PutDir("/c/BBS/MENUS");
  host.PutFile("/run/VORLA.CNF", ConfigBytes(), kFixtureTime);
  host.PutFile("/run/CONF.VRL", "YNXYX", kFixtureTime);  // the fifth has no record
  host.PutFile("/c/BBS/CNAMES.@@@", CnamesBytes(), kFixtureTime);
  host.PutFile("/c/BBS/MAIN.LST",
               DirListBytes({{"C:\\BBS\\FILES\\DIR1", "General Utilities"},
                             {"C:\\BBS\\FILES\\DIR2", "Games and Puzzles"},
                             {"C:\\BBS\\FILES\\DIR3", "Missing Directory"},
                             {"C:\\BBS\\FILES\\SHARED", "Shared Text Files"},
                             {"C:\\BBS\\FILES\\DIR5", "Sysop Notes"}}),
               kFixtureTime);
  // The shared DIR file spelt in another case; a partial record at the end is ignored.
  host.PutFile("/c/BBS/AMIGA.LST",
               DirListBytes({{"C:\\BBS\\AMIGA\\AMDIR1", "Amiga Demos"},
                             {"c:\\bbs\\files\\shared", "Shared Text Files"}},
                            "C:\\BBS\\AMIGA\\PARTIAL record"),
               kFixtureTime);
  host.PutFile("/c/BBS/RETRO.LST",
               DirListBytes({{"C:\\BBS\\RETRO\\RETDIR1", "Retro Computing"},
                             {"C:\\BBS\\RETRO\\RETDIR2", "Retro Manuals"}}),
               kFixtureTime);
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

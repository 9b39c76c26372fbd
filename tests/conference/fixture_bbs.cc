/*
 * Builds the fixture BBS as pairs of relative path and bytes, and lets each public function place
 * those pairs in its own kind of host. The callback form reads the text files from the source
 * tree, then adds the binary records made by the two helpers. The other three wrap it with a
 * lambda that maps the path, then add folders, since the callback only hears of files. Records
 * name files in DOS form, so C:\BBS\MAIN.LST in a record and c/BBS/MAIN.LST in a put call must
 * stay in step.
 */
#include "conference/fixture_bbs.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/settings.h"
#include "conference/conference_test_tree.h"
#include "support/e2e.h"
#include "support/memory_host_fs.h"

namespace {

std::string ConfigBytes() {
  // The blank fill stays wherever nothing is set below, as in colour slots 9 to 12.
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
    // Foreground and background are two words side by side: slot 2 gets 14 at its offset and 1 two
    // bytes on.
    PutWord(&b, ConfigRecord::ColourOffset(slot), static_cast<uint16_t>(colours.first));
    PutWord(&b, ConfigRecord::ColourOffset(slot) + 2, static_cast<uint16_t>(colours.second));
  }
  return b;
}

// The order of the records matters: the selection bytes of CONF.VRL pair with them by position,
// giving Main Board Y, Sysops N, Amiga X and Retro Y.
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

}  // namespace

void PutFixtureBbs(const std::function<void(const std::string&, const std::string&)>& put) {
  const std::filesystem::path root =
      std::filesystem::path(VORLA_SOURCE_DIR) / "tests/fixtures/conference/bbs";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps the CR LF ends and high bytes as stored; an empty file still arrives, as
    // an empty string.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    put(std::filesystem::relative(entry.path(), root).generic_string(), bytes.str());
  }
  put("run/VORLA.CNF", ConfigBytes());
  put("run/CONF.VRL", "YNXYX");  // the fifth has no record
  put("c/BBS/CNAMES.@@@", CnamesBytes());
  put("c/BBS/MAIN.LST", DirListBytes({{"C:\\BBS\\FILES\\DIR1", "General Utilities"},
                                      {"C:\\BBS\\FILES\\DIR2", "Games and Puzzles"},
                                      {"C:\\BBS\\FILES\\DIR3", "Missing Directory"},
                                      {"C:\\BBS\\FILES\\SHARED", "Shared Text Files"},
                                      {"C:\\BBS\\FILES\\DIR5", "Sysop Notes"}}));
  // The shared DIR file spelt in another case; a partial record at the end is ignored.
  put("c/BBS/AMIGA.LST", DirListBytes({{"C:\\BBS\\AMIGA\\AMDIR1", "Amiga Demos"},
                                       {"c:\\bbs\\files\\shared", "Shared Text Files"}},
                                      "C:\\BBS\\AMIGA\\PARTIAL record"));
  put("c/BBS/RETRO.LST", DirListBytes({{"C:\\BBS\\RETRO\\RETDIR1", "Retro Computing"},
                                       {"C:\\BBS\\RETRO\\RETDIR2", "Retro Manuals"}}));
}

void PutFixtureBbs(MemoryHostFs& host, int64_t mtime) {
  host.PutDir("/c");
  host.PutDir("/run");
  PutFixtureBbs([&](const std::string& path, const std::string& bytes) {
    host.PutFile("/" + path, bytes, mtime);
  });
  host.PutDir("/c/BBS/STATS");
  host.PutDir("/c/BBS/MENUS");
}

void PutFixtureBbs(E2eTree& tree) {
  PutFixtureBbs([&](const std::string& path, const std::string& bytes) {
    // Only a leading "run/" is cut, as the tree's own folder is the current directory:
    // run/CONF.VRL becomes CONF.VRL, while c/BBS/MAIN.LST stays as it is.
    tree.Write(path.rfind("run/", 0) == 0 ? path.substr(4) : path, bytes);
  });
  tree.Write("VORLA.DRV", "C: c\r\n");
  std::filesystem::create_directories(tree.dir() + "/c/BBS/STATS");
  std::filesystem::create_directories(tree.dir() + "/c/BBS/MENUS");
}

void PutFixtureBbsInFolder(const std::string& root) {
  namespace stdfs = std::filesystem;
  PutFixtureBbs([&](const std::string& path, const std::string& bytes) {
    const std::string host = root + "/" + (path.rfind("run/", 0) == 0 ? path.substr(4) : path);
    // An ofstream makes no folders, so the parents come first; this also makes the root itself
    // before VORLA.DRV is written.
    stdfs::create_directories(stdfs::path(host).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next file.
    std::ofstream(host, std::ios::binary) << bytes;
  });
  std::ofstream(root + "/VORLA.DRV", std::ios::binary) << "C: c\r\n";
  stdfs::create_directories(root + "/c/BBS/STATS");
  stdfs::create_directories(root + "/c/BBS/MENUS");
}

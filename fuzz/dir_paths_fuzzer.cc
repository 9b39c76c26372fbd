// Whole runs over the in-memory host with directory-list records whose DIR paths are
// arbitrary bytes (NULs, "..", drive letters, long names, case twins, names of other DIR
// files, of their backups, of a header file and of the directory menu), in a tree with
// symbolic links at names the run reads and writes, leading into it and out of it. After
// each run nothing outside the run folder has changed, and every DIR file the records name
// (a link into the tree: the file it leads to) holds its old bytes or its maintained form:
// a marker line followed by its entry section.
//
// The first input byte picks the switches (bit 0 the clean-up switch, so backups are
// removed; bit 1 listings are built; bit 2 the upload directory takes the last record's
// path) and, in bits 3 to 7, which sets of links the tree holds (kLinks); the rest are the
// records' 30-byte path fields, at most 8.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_fs.h"
#include "fuzz_check.h"
#include "run/run_driver.h"
#include "run/run_fixture.h"
#include "screen/console.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

constexpr size_t kPathWidth = 30;
constexpr size_t kMaxRecords = 8;
const std::string kEntries =
    "ONE.ZIP          1500  01-01-93  one\r\nTWO.ZIP           200  02-02-93  two\r\n";
const std::string kOldDir = "Header line\r\n" + kEntries;

// The DIR-like files of the tree and outside it; all start alike.
const char* const kInside[] = {
    "/bbs/c/BBS/DIR1", "/bbs/c/BBS/dir1", "/bbs/c/BBS/DIR2",           "/bbs/c/BBS/DIR2.BAK",
    "/bbs/c/X",        "/bbs/d/X",        "/bbs/c/BBS/VORLA/DIR1.VRL", "/bbs/MENU.X",
    "/bbs/DIRR",       "/bbs/e/X"};
const char* const kOutside[] = {"/outside/X", "/outside/DIR1", "/X", "/bbs-twin/X"};

// Sets of links, one per bit 3 to 7 of the first byte: name -> where it leads.
struct LinkSet {
  const char* names[3];
  const char* targets[3];
};
const LinkSet kLinks[] = {
    // DIR files shared inside the tree, by a linked folder and by their own link.
    {{"/bbs/c/LINKED", "/bbs/c/BBS/SHARED", nullptr}, {"/bbs/d", "../../d/X", nullptr}},
    // A DIR file and a folder the run writes into, both out of it.
    {{"/bbs/c/BBS/DIR3", "/bbs/c/BBS/OUT", nullptr}, {"/outside/DIR1", "/outside", nullptr}},
    // Temporaries and a backup.
    {{"/bbs/c/BBS/DIR1$$$", "/bbs/c/BBS/DIR2.BAK$$$", "/bbs/c/BBS/DIR1.BAK"},
     {"/X", "../../../outside/X", "/bbs-twin/X"}},
    // The menu and the run log out of it (into a twin of the run folder's name too), and a
    // header file's folder that is a link to a file.
    {{"/bbs/MENU.X", "/bbs/VORLA.LOG", "/bbs/c/BBS/VORLA"}, {"/outside/X", "/bbs-twin/LOG", "/X"}},
    // A header file's folder out of it, and its kept old version.
    {{"/bbs/e/VORLA", "/bbs/c/BBS/VORLA/DIR1.VRL$$$", nullptr}, {"/outside", "/X", nullptr}},
};

std::string Record(const std::string& path) {
  std::string record(96, ' ');
  record.replace(0, std::min(path.size(), kPathWidth), path.substr(0, kPathWidth));
  record.replace(60, 11, "Fuzzed path");
  return record;
}

std::map<std::string, std::string> Outside(MemoryHostFs& memory) {
  std::map<std::string, std::string> out;
  for (const std::string& path : memory.Entries("/")) {
    if (path == "/bbs" || path.rfind("/bbs/", 0) == 0) continue;
    out[path] = memory.GetFile(path).value_or("<folder or link>");
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::vector<std::string> paths;
  for (size_t at = 1; at < size && paths.size() < kMaxRecords; at += kPathWidth) {
    std::string path(reinterpret_cast<const char*>(data + at), std::min(kPathWidth, size - at));
    path.resize(kPathWidth, ' ');
    paths.push_back(path);
  }

  FixedClock clock(2026, 12, 22, 21, 30, 4);
  MemoryHostFs memory(clock);
  for (const char* path : kInside) memory.PutFile(path, kOldDir);
  for (const char* path : kOutside) memory.PutFile(path, kOldDir);
  memory.PutDir("/bbs/e");
  for (size_t set = 0; set < std::size(kLinks); ++set) {
    if ((flags & (8u << set)) == 0) continue;
    for (size_t i = 0; i < 3 && kLinks[set].names[i] != nullptr; ++i) {
      const std::string name = kLinks[set].names[i];
      if (memory.Exists(name)) memory.Remove(name);
      memory.PutLink(name, kLinks[set].targets[i]);
    }
  }
  memory.PutFile("/bbs/VORLA.DRV", "C: c\r\nD: d\r\n");
  ConfigBytes config;
  config.clean_up = (flags & 1) ? 'N' : 'Y';
  config.recent = (flags & 4) ? 'Y' : 'N';
  memory.PutFile("/bbs/VORLA.CNF", config.Bytes());
  std::string cnames(2 + 515, '\0');
  cnames[0] = static_cast<char>(515 & 0xFF);
  cnames[1] = static_cast<char>(515 >> 8);
  cnames.replace(2 + conf_field::kName, 4, "Main");
  std::string upload = (flags & 4) && !paths.empty() ? paths.back() : std::string();
  upload.resize(conf_field::kUploadDirWidth, ' ');
  cnames.replace(2 + conf_field::kUploadDir, upload.size(), upload);
  cnames.replace(2 + conf_field::kDirMenu, 6, "MENU.X");
  cnames.replace(2 + conf_field::kDirList, 10, "C:\\DIR.LST");
  memory.PutFile("/bbs/CNAMES.@@@", cnames);
  memory.PutFile("/bbs/CONF.VRL", "X");
  std::string list;
  for (const std::string& path : paths) list += Record(path);
  memory.PutFile("/bbs/c/DIR.LST", list);

  // Which seeded files the records name, found as the run finds them.
  std::set<std::string> named;
  {
    DriveMap drives;
    drives.roots['C' - 'A'] = "/bbs/c";
    drives.roots['D' - 'A'] = "/bbs/d";
    DosFs probe(memory, clock, drives, "/bbs");
    std::vector<std::string> all = paths;
    if (flags & 4) all.push_back(upload);
    for (const std::string& path : all) {
      std::optional<std::string> host = probe.HostPath(path);
      std::string target, folder;
      if (host && memory.FollowLink(*host, &target) == 0 &&
          memory.RealFolder(SplitHostPath(target).first, &folder) == 0) {
        named.insert(JoinHostPath(folder, SplitHostPath(target).second));
      }
    }
  }
  const std::map<std::string, std::string> outside = Outside(memory);

  SilentDisplay display;
  Platform platform{memory, clock, display, "/bbs"};
  platform.held_open_wait = std::chrono::milliseconds(0);
  const int status = RunDriver((flags & 2) ? "/ALLF" : "", platform);
  FUZZ_CHECK(status == kExitNormal || status == kExitErrorStop || status == kExitUnforeseenStop);

  FUZZ_CHECK(Outside(memory) == outside);
  for (const char* path : kInside) {
    if (named.count(path) == 0) continue;
    const std::optional<std::string> bytes = memory.GetFile(path);
    FUZZ_CHECK(bytes.has_value());
    if (*bytes == kOldDir) continue;
    const size_t first = bytes->find("\r\n");
    FUZZ_CHECK(!bytes->empty() && (*bytes)[0] == '%' && first != std::string::npos);
    FUZZ_CHECK(bytes->substr(first + 2) == kEntries);
  }
  return 0;
}

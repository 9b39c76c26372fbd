// Whole runs over the fixture BBS (fixture_bbs.h), in process over the in-memory host.
// Every file a run creates or changes is compared byte for byte with its golden copy under
// tests/golden/conference/run<n>/, and the tree's listing with run<n>/MANIFEST.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <utility>
#include <vector>

#include "base/config_record.h"
#include "conference/conference_test_tree.h"
#include "conference/fixture_bbs.h"
#include "host/posix_host_fs.h"
#include "run/run_driver.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"
#include "support/report_text.h"

namespace {

const int64_t kFixtureTime = FixedClock::EpochOf(2026, 3, 1, 12, 0, 0);

// The fixture BBS in the in-memory host: drive C: at /c, the current directory /run.
void LoadFixture(MemoryHostFs& host) { PutFixtureBbs(host, kFixtureTime); }

std::map<std::string, std::string> Files(MemoryHostFs& host) {
  std::map<std::string, std::string> files;
  for (const std::string& path : host.Entries("/")) {
    if (std::optional<std::string> bytes = host.GetFile(path)) files[path] = *bytes;
  }
  return files;
}

// The listings a run published in the current directory, with their bytes.
std::map<std::string, std::string> Listings(MemoryHostFs& host) {
  std::map<std::string, std::string> listings;
  for (const auto& [path, bytes] : Files(host)) {
    if (path.starts_with("/run/") && path.ends_with(".TXT")) listings[path] = bytes;
  }
  return listings;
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

// A joined listing's index, form feeds and footers agree: every page begins with a form
// feed and ends with the footer carrying its number, and each index entry names the page on
// which its directory's section header stands.
void ExpectPagesAgree(const std::string& listing) {
  const std::vector<std::string> lines = SplitLines(listing);
  const std::regex index_entry(R"((.*[^.])\.+ ([0-9]+))");
  const std::regex footer(R"(.* Allfiles listing\. +Page : ([0-9]+) )");
  std::vector<std::pair<std::string, int>> index;
  size_t i = 0;
  std::smatch m;
  for (; i < lines.size() && lines[i] != "\f"; ++i) {
    if (std::regex_match(lines[i], m, index_entry)) index.emplace_back(m[1], std::stoi(m[2]));
  }
  ASSERT_FALSE(index.empty());
  int page = 0;
  bool page_open = false;
  std::map<std::string, int> header_page;
  for (; i < lines.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "line " << i + 1);
    if (lines[i] == "\f") {
      EXPECT_FALSE(page_open) << "form feed inside page " << page;
      page_open = true;
      ++page;
    } else if (std::regex_match(lines[i], m, footer)) {
      EXPECT_TRUE(page_open) << "footer outside a page";
      EXPECT_EQ(page, std::stoi(m[1]));
      page_open = false;
    } else {
      for (const auto& [description, unused] : index) {
        if (lines[i].find(description) != std::string::npos) header_page.emplace(description, page);
      }
    }
  }
  EXPECT_FALSE(page_open) << "last page without its footer";
  for (const auto& [description, index_page] : index) {
    SCOPED_TRACE(description);
    EXPECT_EQ(index_page, header_page[description]);
  }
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
  // The main board's "Sysop Notes" holds no entry and is followed by its Recent Uploads.
  ExpectPagesAgree(after["/run/ALLFILES.TXT"]);
  ExpectPagesAgree(after["/run/Retro.TXT"]);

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
  ExpectPagesAgree(after["/run/ALLFILES.TXT"]);
}

// The figures a run's summary lines give the shared directory, without the running number.
std::vector<std::string> SharedDirFigures(MemoryHostFs& host, const std::string& path) {
  std::vector<std::string> figures;
  for (const std::string& line : SplitLines(host.GetFile(path).value_or(""))) {
    const size_t at = line.find("Shared Text Files");
    if (at != std::string::npos) figures.push_back(line.substr(at));
  }
  return figures;
}

TEST(WholeRunTest, SharedDirFileShowsTheSameCountsInEveryConference) {
  // The main board and the Amiga conference both list SHARED. An upload after the first
  // run makes the main board count it again and write its header file; the Amiga
  // conference then finds that header newer than the DIR file, but its own stored record
  // holds the first run's counts.
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  ASSERT_EQ(kExitNormal, RunDriver("", platform));

  clock.Set(2026, 3, 14, 19, 5, 0);
  host.PutFile("/c/BBS/FILES/SHARED",
               *host.GetFile("/c/BBS/FILES/SHARED") +
                   "MODEMS.TXT       4444  03-14-93  Modem settings that work\r\n",
               clock.NowEpoch());
  clock.Set(2026, 3, 15, 2, 30, 1);
  ASSERT_EQ(kExitNormal, RunDriver("", platform));

  const std::string counted =
      "Shared Text Files                 @X0E          4" + std::string(16, ' ') + "30,000 ";
  EXPECT_EQ(std::vector<std::string>{counted}, SharedDirFigures(host, "/c/BBS/MENUS/DIRMAIN"));
  EXPECT_EQ(std::vector<std::string>{counted}, SharedDirFigures(host, "/c/BBS/MENUS/DIRAMIGA"));
  EXPECT_EQ((std::vector<std::string>{counted, counted}), SharedDirFigures(host, "/c/BBS/BULLET1"));
  // Both conferences stored the new counts: the main board's record 4 + 2, Amiga's 2 + 2.
  const std::string main_stats = host.GetFile("/c/BBS/STATS/1.DAT").value_or("");
  const std::string amiga_stats = host.GetFile("/c/BBS/STATS/3.DAT").value_or("");
  ASSERT_GE(main_stats.size(), 6u * 18);
  ASSERT_GE(amiga_stats.size(), 4u * 18);
  EXPECT_EQ(main_stats.substr(5 * 18, 18), amiga_stats.substr(3 * 18, 18));
}

TEST(WholeRunTest, ADirFileListedTwiceInARowIsRewrittenOnceAndListedTwice) {
  // A rewritten DIR file takes its place while the next directory is worked on; when that
  // directory is the same DIR file, it finds the file maintained, as a run that replaced it
  // at once does.
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  host.PutFile("/c/BBS/MAIN.LST", DirListBytes({{"C:\\BBS\\FILES\\DIR2", "Games and Puzzles"},
                                                {"C:\\BBS\\FILES\\DIR2", "Games Again"},
                                                {"C:\\BBS\\FILES\\DIR1", "General Utilities"}}));
  const std::string original = host.GetFile("/c/BBS/FILES/DIR2").value_or("");
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  ASSERT_EQ(kExitNormal, RunDriver("", platform));

  const std::string marker = "%C:\\BBS\\FILES\\VORLA\\DIR2.VRL\r\n";
  const std::string dir2 = host.GetFile("/c/BBS/FILES/DIR2").value_or("");
  EXPECT_TRUE(dir2.starts_with(marker));
  EXPECT_EQ(std::string::npos, dir2.find("%C:", 1));
  EXPECT_EQ(original, host.GetFile("/c/BBS/FILES/DIR2.BAK"));
  for (const char* temp : {"/c/BBS/FILES/DIR2$$$", "/c/BBS/FILES/DIR2.BAK$$$"}) {
    EXPECT_FALSE(host.GetFile(temp).has_value()) << temp;
  }
  // Both sections list the same entries.
  const std::string listing = host.GetFile("/run/ALLFILES.TXT").value_or("");
  const std::string first_entry = SplitLines(dir2).at(1);
  const size_t at = listing.find(first_entry);
  ASSERT_NE(std::string::npos, at);
  EXPECT_NE(std::string::npos, listing.find(first_entry, at + first_entry.size()));
}

TEST(WholeRunTest, AnUploadWhileTheRewriteWaitsForItsPlaceIsKept) {
  // The host appends to DIR2 after its pass has read it, while the next directory is worked
  // on and the rewrite has yet to take its place: the upload stays, and so does every line.
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs memory(clock);
  LoadFixture(memory);
  const std::string original = memory.GetFile("/c/BBS/FILES/DIR2").value_or("");
  const std::string upload = "LATE.ZIP        4321  03-13-26  Uploaded during the run";
  FaultyHostFs host(memory);
  bool rewriting = false, appended = false;
  host.SetHook([&](HostOp op, const std::string& path) {
    if (op == HostOp::kOpen && path == std::string("/c/BBS/FILES/DIR2") + kTempSuffix) {
      rewriting = true;
    }
    // The next directory's first look at its (missing) DIR file.
    if (rewriting && !appended && path == "/c/BBS/FILES/DIR3") {
      appended = true;
      memory.PutFile("/c/BBS/FILES/DIR2", *memory.GetFile("/c/BBS/FILES/DIR2") + upload + "\r\n");
    }
  });
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  ASSERT_EQ(kExitNormal, RunDriver("", platform));
  ASSERT_TRUE(appended);

  const auto kept = [&](const std::string& dir2) {
    EXPECT_NE(std::string::npos, dir2.find(upload + "\r\n"));
    // Every line from the first entry line on.
    for (const std::string& line : SplitLines(original.substr(original.find("TETRIS.ZIP")))) {
      EXPECT_NE(std::string::npos, dir2.find(line)) << line;
    }
  };
  kept(memory.GetFile("/c/BBS/FILES/DIR2").value_or(""));
  // The next run maintains it, the upload included.
  clock.Set(2026, 3, 15, 2, 30, 0);
  ASSERT_EQ(kExitNormal, RunDriver("", platform));
  const std::string dir2 = memory.GetFile("/c/BBS/FILES/DIR2").value_or("");
  EXPECT_TRUE(dir2.starts_with("%C:\\BBS\\FILES\\VORLA\\DIR2.VRL\r\n"));
  kept(dir2);
}

TEST(WholeRunTest, ARunThatStopsWhileARewriteWaitsForItsPlaceLeavesTheDirFileAsItStood) {
  // DIR2 is rewritten; the next directory's header file cannot be made, which stops the
  // run before DIR2's maintained form has taken its place: DIR2 keeps its old bytes, its
  // backup is whole, and no temporary is left.
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs memory(clock);
  LoadFixture(memory);
  memory.PutFile("/c/BBS/MAIN.LST",
                 DirListBytes({{"C:\\BBS\\FILES\\DIR2", "Games and Puzzles"},
                               {"C:\\BBS\\FILES\\SHARED", "Shared Text Files"}}));
  const std::string original = memory.GetFile("/c/BBS/FILES/DIR2").value_or("");
  FaultyHostFs host(memory);
  host.Fail(HostFault(HostOp::kOpen, EACCES).Path("SHARED.VRL").Mode(OpenMode::kCreateNew));
  bool rewritten = false;  // DIR2's maintained form was written before the stop
  host.SetHook([&](HostOp op, const std::string& path) {
    if (op == HostOp::kOpen && path == std::string("/c/BBS/FILES/DIR2") + kTempSuffix) {
      rewritten = true;
    }
  });
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  EXPECT_EQ(kExitUnforeseenStop, RunDriver("", platform));
  EXPECT_TRUE(rewritten);

  EXPECT_EQ(original, memory.GetFile("/c/BBS/FILES/DIR2"));
  EXPECT_EQ(original, memory.GetFile("/c/BBS/FILES/DIR2.BAK"));
  EXPECT_FALSE(memory.GetFile(std::string("/c/BBS/FILES/DIR2") + kTempSuffix).has_value());
}

TEST(WholeRunTest, EachListingIsWrittenOnce) {
  // A twin tree tells each listing's length; in the tree under test a listing's files may
  // take that many bytes in all (and the padding of a spare's last page), so writing any
  // of it twice, or going back to write over it, fills the disk.
  FixedClock twin_clock(2026, 3, 14, 2, 30, 0);
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs twin(twin_clock);
  MemoryHostFs host(clock);
  LoadFixture(twin);
  LoadFixture(host);
  FaultyHostFs faulty(host);
  MessageDisplay twin_display, display;
  Platform twin_platform{twin, twin_clock, twin_display, "/run"};
  Platform platform{faulty, clock, display, "/run"};
  for (int night = 1; night <= 2; ++night) {
    SCOPED_TRACE(night);
    ASSERT_EQ(kExitNormal, RunDriver("", twin_platform));
    const std::map<std::string, std::string> listings = Listings(twin);
    ASSERT_EQ(2u, listings.size());
    faulty.ClearFaults();
    for (const auto& [path, bytes] : listings) {
      faulty.Fail(HostFault(HostOp::kWrite, ENOSPC).Path(path).Allow(bytes.size() + 4095));
      faulty.Fail(HostFault(HostOp::kWriteAt, ENOSPC).Path(path).Allow(0));
    }
    ASSERT_EQ(kExitNormal, RunDriver("", platform));
    EXPECT_EQ(listings, Listings(host));
    twin_clock.Set(2026, 3, 15, 2, 30, 1);
    clock.Set(2026, 3, 15, 2, 30, 1);
  }
}

// The fixture board run through a host that can count, per path, the calls a run makes.
struct CountedBoard {
  CountedBoard() { LoadFixture(host); }
  // From now on every call the runs make is counted.
  void CountCalls() {
    faulty.SetHook([this](HostOp op, const std::string& path) { ++calls[{path, op}]; });
  }
  int Calls(const std::string& path, HostOp op) { return calls[std::make_pair(path, op)]; }

  FixedClock clock{2026, 3, 14, 2, 30, 0};
  MemoryHostFs host{clock};
  FaultyHostFs faulty{host};
  MessageDisplay display;
  Platform platform{faulty, clock, display, "/run"};
  std::map<std::pair<std::string, HostOp>, int> calls;
};

TEST(WholeRunTest, ASteadyDirectoryLooksAtItsFilesOnlyAsOftenAsItMust) {
  // The steady run of a maintained directory whose counts come from the statistics file
  // (the third run, the first to find the header's old version kept beside it).
  // Its DIR file: opened for its stamp and for the listing, its status taken for the index,
  // and its link followed when the run and its conference protect it. Its header file:
  // opened once for its stamp, looked at when it is begun and when it is put in place, its
  // bits already right.
  CountedBoard board;
  ASSERT_EQ(kExitNormal, RunDriver("", board.platform));
  board.clock.Set(2026, 3, 15, 2, 30, 1);
  // The second run keeps the header's old version beside it.
  ASSERT_EQ(kExitNormal, RunDriver("", board.platform));
  board.clock.Set(2026, 3, 16, 2, 30, 1);
  board.CountCalls();
  ASSERT_EQ(kExitNormal, RunDriver("", board.platform));

  const std::string dir_file = "/c/BBS/RETRO/RETDIR2";
  const std::string header = "/c/BBS/RETRO/VORLA/RETDIR2.VRL";
  const struct {
    std::string path;
    HostOp op;
    int most;
  } kCases[] = {
      {dir_file, HostOp::kOpen, 2},     {dir_file, HostOp::kFollowLink, 2},
      {dir_file, HostOp::kStat, 3},     {header, HostOp::kOpen, 1},
      {header, HostOp::kFollowLink, 2}, {header, HostOp::kStat, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path + " call " + std::to_string(static_cast<int>(c.op)));
    EXPECT_LE(board.Calls(c.path, c.op), c.most);
  }
  // Written into its own old version, kept beside it by the run before, and swapped with
  // the version in place, which stays beside it for the next run: nothing renamed, no bits
  // set, nothing sent to the disk early, nothing removed.
  const std::string kept = header + kTempSuffix;
  EXPECT_EQ(1, board.Calls(kept + "\n" + header, HostOp::kExchange));
  EXPECT_EQ(1, board.Calls(kept, HostOp::kOpen));
  for (const HostOp op : {HostOp::kFileMode, HostOp::kSetMode, HostOp::kRename, HostOp::kWriteBack,
                          HostOp::kRemove}) {
    SCOPED_TRACE("old version call " + std::to_string(static_cast<int>(op)));
    int made = 0;
    for (const auto& [call, count] : board.calls) {
      if (call.second == op && call.first.starts_with(kept)) made += count;
    }
    EXPECT_EQ(0, made);
  }
  EXPECT_TRUE(board.host.GetFile(kept).has_value());
}

TEST(WholeRunTest, AFirstRunBacksUpAndRewritesADirFileLookingOnlyWhereItMust) {
  // The first run of a maintained directory: its DIR file backed up and rewritten. The
  // backup's name looked at once for the DIR file check, the removal and the copy onto
  // itself; neither temporary looked at again for its owner; the folder looked at once
  // for its owner, however many files the run makes in it. Every lease, sync and rename
  // stays.
  CountedBoard board;
  board.CountCalls();
  ASSERT_EQ(kExitNormal, RunDriver("", board.platform));

  const std::string folder = "/c/BBS/RETRO";
  const std::string dir_file = folder + "/RETDIR1";
  const std::string backup = dir_file + ".BAK";
  ASSERT_TRUE(board.host.GetFile(backup).has_value());
  ASSERT_TRUE(board.host.GetFile(dir_file).value_or("").starts_with("%"));
  const struct {
    std::string path;
    HostOp op;
    int most;
    int least = 0;
  } kCases[] = {
      {backup, HostOp::kFollowLink, 1},
      {backup, HostOp::kStat, 1},
      {backup, HostOp::kRemove, 0},  // the look found none to remove
      // Opened for its stamp, for the listing's plan and for the pass, whose open the
      // rewrite is put in place with.
      {dir_file, HostOp::kOpen, 3},
      {backup + kTempSuffix, HostOp::kStat, 0},
      {backup + kTempSuffix, HostOp::kSetModTime, 1, 1},
      {backup + kTempSuffix + "\n" + backup, HostOp::kRename, 1, 1},
      {dir_file + kTempSuffix, HostOp::kStat, 0},
      {dir_file + kTempSuffix, HostOp::kSetMode, 1, 1},
      {dir_file + kTempSuffix, HostOp::kSync, 1, 1},
      {dir_file + kTempSuffix + "\n" + dir_file, HostOp::kRename, 1, 1},
      {dir_file, HostOp::kLease, 1, 1},
      {folder, HostOp::kStat, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path + " call " + std::to_string(static_cast<int>(c.op)));
    EXPECT_LE(board.Calls(c.path, c.op), c.most);
    EXPECT_GE(board.Calls(c.path, c.op), c.least);
  }
  // The folder's owner serves every file the run made there.
  int made_in_folder = 0;
  for (const auto& [call, n] : board.calls) {
    if (call.second == HostOp::kRename && call.first.starts_with(folder + "/RET")) made_in_folder++;
  }
  EXPECT_GT(made_in_folder, 2);
}

TEST(WholeRunTest, ADirFileChangedAfterTheIndexWasPlannedIsListedAsTheRunFoundIt) {
  // The change made just before the listings are opened gives the same outputs as the
  // same change made before the run: the index is corrected, the body moved behind it.
  const struct {
    const char* name;
    std::function<void(MemoryHostFs&)> change;
  } kCases[] = {
      {"many more pages, longer page numbers",
       [](MemoryHostFs& host) {
         std::string dir1 = *host.GetFile("/c/BBS/FILES/DIR1");
         for (int i = 0; i < 600; ++i) dir1 += " more about the last file\r\n";
         host.PutFile("/c/BBS/FILES/DIR1", dir1);
       }},
      {"a directory fewer", [](MemoryHostFs& host) { host.Remove("/c/BBS/FILES/DIR2"); }},
      // The counts the plan took of the file no longer hold: the pass counts it afresh.
      {"an upload more",
       [](MemoryHostFs& host) {
         host.PutFile("/c/BBS/FILES/DIR1",
                      *host.GetFile("/c/BBS/FILES/DIR1") +
                          "LATE.ZIP        4321  03-13-26  Uploaded during the run\r\n");
       }},
      {"an entry deleted in place, same size and time",
       [](MemoryHostFs& host) {
         std::string dir1 = *host.GetFile("/c/BBS/FILES/DIR1");
         const size_t at = dir1.find("11-14-92");
         ASSERT_NE(std::string::npos, at);
         dir1.replace(at, 8, "DELETED ");
         HostStat st;
         ASSERT_EQ(0, host.Stat("/c/BBS/FILES/DIR1", &st));
         host.PutFile("/c/BBS/FILES/DIR1", dir1, st.mtime);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FixedClock clock(2026, 3, 14, 2, 30, 0);
    MemoryHostFs before(clock);
    MemoryHostFs during(clock);
    LoadFixture(before);
    LoadFixture(during);
    c.change(before);
    FaultyHostFs faulty(during);
    bool changed = false;
    faulty.SetHook([&](HostOp op, const std::string& path) {
      if (!changed && op == HostOp::kOpen && path.find("ALLFILES.TXT") != std::string::npos) {
        changed = true;
        c.change(during);
      }
    });
    MessageDisplay display;
    Platform before_platform{before, clock, display, "/run"};
    Platform during_platform{faulty, clock, display, "/run"};
    ASSERT_EQ(kExitNormal, RunDriver("", before_platform));
    ASSERT_EQ(kExitNormal, RunDriver("", during_platform));
    EXPECT_TRUE(changed);
    // The section pages hold what each plan saw, which the change made afterwards differs
    // from.
    std::map<std::string, std::string> files_before = Files(before);
    std::map<std::string, std::string> files_during = Files(during);
    files_before.erase("/run/VORLA.PGS");
    files_during.erase("/run/VORLA.PGS");
    EXPECT_EQ(files_before, files_during);
  }
}

// Writes `text` over a field of a binary file in the tree, `pad` filling the rest of it.
void PutField(MemoryHostFs& host, const std::string& path, size_t offset, size_t width,
              const std::string& text, char pad) {
  std::string bytes = host.GetFile(path).value_or("");
  std::string field = text;
  field.resize(width, pad);
  bytes.replace(offset, width, field);
  host.PutFile(path, bytes, kFixtureTime);
}

TEST(WholeRunTest, APublishedFileNamedLikeADirFileOfTheRunStopsTheRunAndLeavesIt) {
  const struct {
    const char* name;
    std::string victim;  // the DIR file, in the host's tree
    std::function<void(MemoryHostFs&)> name_it;
  } kCases[] = {
      {"the main board's menu is one of its DIR files", "/c/BBS/FILES/DIR2",
       [](MemoryHostFs& host) {
         PutField(host, "/c/BBS/CNAMES.@@@", 2 + conf_field::kDirMenu, conf_field::kDirMenuWidth,
                  "C:\\BBS\\FILES\\DIR2", '\0');
       }},
      {"the bulletin is a DIR file of a later conference", "/c/BBS/RETRO/RETDIR1",
       [](MemoryHostFs& host) {
         PutField(host, "/run/VORLA.CNF", config_field::kBulletinFile,
                  config_field::kBulletinFileWidth, "c:\\bbs\\retro\\retdir1", ' ');
       }},
      {"a DIR file is the header file of another directory", "/c/BBS/FILES/VORLA/DIR1.VRL",
       [](MemoryHostFs& host) {
         host.PutFile("/c/BBS/FILES/VORLA/DIR1.VRL", *host.GetFile("/c/BBS/FILES/DIR2"));
         host.PutFile("/c/BBS/RETRO.LST",
                      DirListBytes({{"C:\\BBS\\RETRO\\RETDIR1", "Retro Computing"},
                                    {"C:\\BBS\\FILES\\VORLA\\DIR1.VRL", "Headers"}}));
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FixedClock clock(2026, 3, 14, 2, 30, 0);
    MemoryHostFs host(clock);
    LoadFixture(host);
    c.name_it(host);
    const std::string folder = c.victim.substr(0, c.victim.rfind('/'));
    const std::vector<std::string> folder_before = host.Entries(folder);
    const std::optional<std::string> victim_before = host.GetFile(c.victim);
    ASSERT_TRUE(victim_before.has_value());
    MessageDisplay display;
    Platform platform{host, clock, display, "/run"};
    std::vector<std::string> errors;
    platform.error_output = [&](std::string_view line) { errors.emplace_back(line); };

    EXPECT_EQ(kExitUnforeseenStop, RunDriver("", platform));
    EXPECT_EQ(victim_before, host.GetFile(c.victim));
    EXPECT_EQ(folder_before, host.Entries(folder)) << "a temporary or backup was left";
    EXPECT_EQ((std::vector<std::string>{"vorla: publishing over the DIR file " + c.victim +
                                        ": Path/File access error"}),
              errors);
    EXPECT_EQ((std::vector<std::string>{"Program has aborted abnormally, with an Unforseen error!",
                                        "", "Error  75  occured"}),
              display.lines);
  }
}

// What callers see of a board: every file of the tree but the DIR files (no dot in their
// name, in the folders that hold them) and their backups, the kept and temporary versions,
// the run log and the statistics files, which have rules of their own.
std::map<std::string, std::string> CallersView(MemoryHostFs& host) {
  std::map<std::string, std::string> view;
  for (const auto& [path, bytes] : Files(host)) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const bool dir_file =
        name.find('.') == std::string::npos &&
        (path.starts_with("/c/BBS/FILES/") || path.starts_with("/c/BBS/AMIGA/") ||
         path.starts_with("/c/BBS/RETRO/") || path.starts_with("/c/BBS/UPLOADS/"));
    if (dir_file || name.ends_with(".BAK") || name.ends_with("$$$") || name.ends_with(".LOG") ||
        name.ends_with(".DAT")) {
      continue;
    }
    view[path] = bytes;
  }
  return view;
}

// A run that stops, in order or not, leaves every file the callers see as it was before the
// run or as the run finished it: never half-written, as after a kill.
TEST(WholeRunTest, AStopLeavesEveryFileCallersSeeWholeOldOrNew) {
  struct Case {
    std::string name;
    std::function<void(MemoryHostFs&)> spoil;
  };
  std::vector<Case> cases = {
      {"a folder where a header file goes",
       [](MemoryHostFs& host) {
         host.Remove("/c/BBS/FILES/VORLA/DIR2.VRL");
         host.PutDir("/c/BBS/FILES/VORLA/DIR2.VRL");
       }},
      {"a menu in a folder that is not there",
       [](MemoryHostFs& host) {
         PutField(host, "/c/BBS/CNAMES.@@@", 2 + 3 * 515 + conf_field::kDirMenu,
                  conf_field::kDirMenuWidth, "C:\\BBS\\GONE\\DIRRETRO", '\0');
       }},
      {"the conference file gone (an orderly stop)",
       [](MemoryHostFs& host) { host.Remove("/c/BBS/CNAMES.@@@"); }},
  };
  // A disk that fills at each output in turn.
  for (uint64_t room : {0, 600, 1500, 3000, 6000, 10000, 16000, 24000, 32000}) {
    cases.push_back({"a disk full after " + std::to_string(room) + " bytes",
                     [room](MemoryHostFs& host) { host.set_capacity(host.UsedBytes() + room); }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same board twice: the second night's run goes through on one and is stopped on
    // the other.
    FixedClock clock(2026, 3, 14, 2, 30, 0);
    MemoryHostFs finished(clock);
    MemoryHostFs stopped(clock);
    for (MemoryHostFs* host : {&finished, &stopped}) {
      LoadFixture(*host);
      MessageDisplay display;
      Platform platform{*host, clock, display, "/run"};
      ASSERT_EQ(kExitNormal, RunDriver("", platform));
    }
    clock.Set(2026, 3, 15, 2, 30, 0);
    MessageDisplay display;
    Platform finished_platform{finished, clock, display, "/run"};
    ASSERT_EQ(kExitNormal, RunDriver("/ALLF", finished_platform));
    const std::map<std::string, std::string> new_view = CallersView(finished);

    c.spoil(stopped);
    const std::map<std::string, std::string> old_view = CallersView(stopped);
    Platform stopped_platform{stopped, clock, display, "/run"};
    std::vector<std::string> errors;
    stopped_platform.error_output = [&](std::string_view line) { errors.emplace_back(line); };
    EXPECT_NE(kExitNormal, RunDriver("/ALLF", stopped_platform));
    // A full disk is told in the system's own words, whichever file met it.
    if (c.name.starts_with("a disk full")) {
      ASSERT_EQ(1u, errors.size());
      EXPECT_TRUE(errors[0].ends_with(": No space left on device")) << errors[0];
    }
    for (const auto& [path, bytes] : CallersView(stopped)) {
      SCOPED_TRACE(path);
      const auto old_one = old_view.find(path);
      const auto new_one = new_view.find(path);
      EXPECT_TRUE((old_one != old_view.end() && old_one->second == bytes) ||
                  (new_one != new_view.end() && new_one->second == bytes))
          << path << ": " << bytes.size() << " bytes, neither the old version nor the new one";
    }
  }
}

// A conference with a listing of its own and a blank name: no listing can be named after it,
// and the run stops before it has written anything but its log.
TEST(WholeRunTest, AnOwnListingsConferenceWithABlankNameStopsTheRunBeforeAnyOutput) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  PutField(host, "/c/BBS/CNAMES.@@@", 2 + 3 * 515 + conf_field::kName, conf_field::kNameWidth, "",
           ' ');
  std::map<std::string, std::string> before = Files(host);
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  std::vector<std::string> errors;
  platform.error_output = [&](std::string_view line) { errors.emplace_back(line); };
  EXPECT_EQ(kExitUnforeseenStop, RunDriver("/ALLF /NEW:14", platform));
  EXPECT_EQ(
      (std::vector<std::string>{
          "vorla: naming the own listing of conference 3, whose name is blank: Bad file name"}),
      errors);
  EXPECT_EQ("Error  64  occured", display.lines.back());
  std::map<std::string, std::string> after = Files(host);
  after.erase("/run/VORLA.LOG");
  EXPECT_EQ(before, after);
}

// A DIR file that is there but cannot be read, or is no plain file, is logged as what it is,
// not as missing.
TEST(WholeRunTest, ADirFileThatIsThereButCannotBeReadIsLoggedAsSuch) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  host.set_permissions_enforced(true);
  host.Remove("/c/BBS/FILES/DIR1");
  host.PutDir("/c/BBS/FILES/DIR1");
  host.SetMode("/c/BBS/FILES/DIR2", 0);
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  ASSERT_EQ(kExitNormal, RunDriver("/ALLF", platform));
  const std::string log = host.GetFile("/run/VORLA.LOG").value_or("");
  EXPECT_NE(std::string::npos, log.find("     **** Not A Plain File C:\\BBS\\FILES\\DIR1 ")) << log;
  EXPECT_NE(std::string::npos, log.find("     **** Unable to Read C:\\BBS\\FILES\\DIR2 ")) << log;
  EXPECT_NE(std::string::npos, log.find("     **** Unable to Find C:\\BBS\\FILES\\DIR3 ")) << log;
  EXPECT_EQ(std::string::npos, log.find("Unable to Find C:\\BBS\\FILES\\DIR1 ")) << log;
  EXPECT_EQ(std::string::npos, log.find("Unable to Find C:\\BBS\\FILES\\DIR2 ")) << log;
}

// A DIR file past the largest size the run maintains (2 GiB less a byte unless the test sets
// a smaller one) is listed from itself and logged, and neither backed up nor rewritten: no
// copy of it every night for a file that is never maintained.
TEST(WholeRunTest, ADirFileTooLargeToMaintainIsListedAndLoggedButNotCopied) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  const std::optional<std::string> dir2 = host.GetFile("/c/BBS/FILES/DIR2");
  ASSERT_TRUE(dir2.has_value());
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  platform.largest_dir_rewrite = dir2->size() - 1;
  for (int night = 1; night <= 2; ++night) {
    SCOPED_TRACE(testing::Message() << "night " << night);
    ASSERT_EQ(kExitNormal, RunDriver("/ALLF", platform));
    EXPECT_EQ(dir2, host.GetFile("/c/BBS/FILES/DIR2"));
    EXPECT_FALSE(host.Exists("/c/BBS/FILES/DIR2.BAK"));
    EXPECT_NE(std::string::npos, host.GetFile("/run/ALLFILES.TXT")->find("TETRIS.ZIP"));
    clock.Set(2026, 3, 15, 2, 30, 0);
  }
  const std::string log = host.GetFile("/run/VORLA.LOG").value_or("");
  const std::string entry = "     **** Too Large, Not Rewritten C:\\BBS\\FILES\\DIR2 ";
  const size_t first = log.find(entry);
  ASSERT_NE(std::string::npos, first) << log;
  EXPECT_NE(std::string::npos, log.find(entry, first + 1)) << "once in each run";
}

// What the board's files hold reaches the operator's terminal and mail only as plain text:
// an escape in a DIR path is no terminal command in the end-of-run summary.
TEST(WholeRunTest, TheSummaryOnStandardErrorShowsControlBytesAsQuestionMarks) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  host.PutFile("/c/BBS/MAIN.LST", DirListBytes({{"C:\\BBS\\GONE\x1b[31m", "Escape"}}));
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  std::vector<std::string> warnings;
  platform.warning_output = [&](std::string_view line) { warnings.emplace_back(line); };
  ASSERT_EQ(kExitNormal, RunDriver("/ALLF", platform));
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ("vorla: warning: Unable to Find C:\\BBS\\GONE?[31m", warnings.front());
}

// A run as root over a board that the sysop's user owns, under a creation mask that keeps
// everybody else out: whatever the run makes is the board's, and its group can read it.
TEST(WholeRunTest, FilesTheRunMakesAreTheFoldersOwnersAndReadableByTheirGroup) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  const std::map<std::string, std::string> before = Files(host);
  for (const std::string& path : host.Entries("/")) host.SetOwner(path, 1000, 100);
  host.set_umask(077);
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  ASSERT_EQ(kExitNormal, RunDriver("/ALLF", platform));
  for (const std::string& path : host.Entries("/")) {
    SCOPED_TRACE(path);
    HostStat st;
    ASSERT_EQ(0, host.Stat(path, &st));
    EXPECT_EQ(1000u, st.uid);
    EXPECT_EQ(100u, st.gid);
    if (before.count(path) == 0) {
      EXPECT_EQ(0040u, st.mode & 0040) << std::oct << st.mode;
    }
  }
}

// Boards on which a file the run makes may get the inode number of a DIR file the run has
// just replaced: the guard of the DIR files must not take it for that DIR file.
TEST(WholeRunTest, TheDirFileGuardKnowsEachDirFileAsItIsNow) {
  const struct {
    const char* name;
    std::function<void(MemoryHostFs&)> shape;
  } kCases[] = {
      {"one DIR file named by three records of one directory list",
       [](MemoryHostFs& host) {
         host.PutFile("/c/BBS/MAIN.LST", DirListBytes({{"C:\\BBS\\FILES\\DIR2", "Games"},
                                                       {"C:\\BBS\\FILES\\DIR2", "Games again"},
                                                       {"C:\\BBS\\FILES\\DIR2", "And again"},
                                                       {"C:\\BBS\\FILES\\DIR1", "Utilities"}}));
       }},
      {"an upload directory that is also listed",
       [](MemoryHostFs& host) {
         host.PutFile("/c/BBS/MAIN.LST",
                      DirListBytes({{"C:\\BBS\\UPLOADS\\MAINUP", "Uploads"},
                                    {"C:\\BBS\\FILES\\DIR2", "Games"},
                                    {"C:\\BBS\\RETRO\\RETUP", "Retro uploads"}}));
       }},
      {"clean-up N with shared DIR files",
       [](MemoryHostFs& host) {
         PutField(host, "/run/VORLA.CNF", config_field::kCleanUpSwitch, 1, "N", 'N');
         host.PutFile("/c/BBS/RETRO.LST", DirListBytes({{"C:\\BBS\\FILES\\SHARED", "Shared"},
                                                        {"C:\\BBS\\FILES\\DIR2", "Games"},
                                                        {"C:\\BBS\\RETRO\\RETDIR1", "Retro"}}));
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FixedClock clock(2026, 3, 14, 2, 30, 0);
    MemoryHostFs host(clock);
    host.set_reuse_inodes(true);
    LoadFixture(host);
    c.shape(host);
    MessageDisplay display;
    Platform platform{host, clock, display, "/run"};
    std::vector<std::string> errors;
    platform.error_output = [&](std::string_view line) { errors.emplace_back(line); };
    for (int night = 1; night <= 2; ++night) {
      SCOPED_TRACE(testing::Message() << "night " << night);
      EXPECT_EQ(kExitNormal, RunDriver("/ALLF", platform));
      EXPECT_EQ(std::vector<std::string>{}, errors);
      const std::string log = host.GetFile("/run/VORLA.LOG").value_or("");
      EXPECT_EQ(std::string::npos, log.find("Backup Is A DIR File")) << log;
      clock.Set(2026, 3, 15, 2, 30, 0);
    }
  }
}

}  // namespace

namespace {

// The fixture BBS in a new temporary folder of the real file system, the run folder its root.
std::string PutFixtureOnDisk(const char* name) {
  namespace stdfs = std::filesystem;
  std::string root = (stdfs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (::mkdtemp(root.data()) == nullptr) return {};
  PutFixtureBbsInFolder(root);
  return root;
}

}  // namespace

// A real file system gives a freed inode number to the next file made; which one gets it
// varies from run to run, so the first run is made many times on fresh copies.
TEST(WholeRunOverPosixTest, ADirFileNamedByThreeRecordsNeverStopsAFirstRun) {
  for (int copy = 1; copy <= 20; ++copy) {
    SCOPED_TRACE(testing::Message() << "copy " << copy);
    const std::string root = PutFixtureOnDisk("vorla-guard");
    ASSERT_FALSE(root.empty());
    std::ofstream(root + "/c/BBS/MAIN.LST", std::ios::binary)
        << DirListBytes({{"C:\\BBS\\FILES\\DIR2", "Games"},
                         {"C:\\BBS\\FILES\\DIR2", "Games again"},
                         {"C:\\BBS\\FILES\\DIR2", "And again"}});
    PosixHostFs host;
    FixedClock clock(2026, 12, 22, 21, 30, 4);
    SilentDisplay display;
    Platform platform{host, clock, display, root};
    std::vector<std::string> errors;
    platform.error_output = [&](std::string_view line) { errors.emplace_back(line); };
    EXPECT_EQ(kExitNormal, RunDriver("/ALLF", platform));
    EXPECT_EQ(std::vector<std::string>{}, errors);
    std::filesystem::remove_all(root);
  }
}

TEST(WholeRunOverPosixTest, ADirFileHeldOpenByANodeIsListedAndLeftForALaterRun) {
  namespace stdfs = std::filesystem;
  const std::string root = PutFixtureOnDisk("vorla-held");
  ASSERT_FALSE(root.empty());
  const std::string dir2 = root + "/c/BBS/FILES/DIR2";
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string old_bytes = read(dir2);

  // A node keeps DIR2 open for appending across the whole run, and writes after it.
  const int node = ::open(dir2.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(node, 0);
  PosixHostFs host;
  FixedClock clock(2026, 12, 22, 21, 30, 4);
  SilentDisplay display;
  Platform platform{host, clock, display, root};
  platform.held_open_wait = std::chrono::milliseconds(100);
  ASSERT_EQ(kExitNormal, RunDriver("/ALLF", platform));
  const std::string upload = "NEWUP.ZIP     1  12-24-26  uploaded during the run\r\n";
  ASSERT_EQ(static_cast<ssize_t>(upload.size()), ::write(node, upload.data(), upload.size()));
  ::close(node);

  EXPECT_EQ(old_bytes + upload, read(dir2));
  const std::string log = read(root + "/VORLA.LOG");
  EXPECT_NE(log.find("     **** Held Open, Not Rewritten C:\\BBS\\FILES\\DIR2"), std::string::npos)
      << log;
  // Listed from itself all the same.
  EXPECT_NE(read(root + "/ALLFILES.TXT").find("TETRIS.ZIP      45120  03-05-91  Falling blocks"),
            std::string::npos);

  // The next run, with nobody holding it, maintains it and keeps the upload.
  clock.Set(2026, 12, 23, 21, 30, 4);
  ASSERT_EQ(kExitNormal, RunDriver("/ALLF", platform));
  const std::string maintained = read(dir2);
  EXPECT_EQ('%', maintained.front());
  EXPECT_NE(maintained.find(upload), std::string::npos);
  stdfs::remove_all(root);
}

// What a run went past is summed up at its end for the sysop, one line each in the words of
// its log, with the DOS path; the run still went through.
TEST(WholeRunTest, WhatTheRunWentPastIsSummedUpForTheSysop) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  LoadFixture(host);
  // A DIR file nobody may write, one of another user that this one (root without the
  // right to give files away, as a service without its capabilities) cannot give back, and
  // one a node holds open.
  ASSERT_EQ(0, host.SetMode("/c/BBS/FILES/DIR2", 0444));
  ASSERT_EQ(0, host.SetOwner("/c/BBS/FILES/SHARED", 1001, 1001));
  host.set_process_user(MemoryHostFs::ProcessUser{0, 0, {}});
  std::unique_ptr<HostFile> node;
  ASSERT_EQ(0, host.Open("/c/BBS/RETRO/RETDIR1", OpenMode::kRead, 0, &node));
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  platform.held_open_wait = std::chrono::milliseconds(0);
  std::vector<std::string> errors, warnings;
  platform.error_output = [&](std::string_view line) { errors.emplace_back(line); };
  platform.warning_output = [&](std::string_view line) { warnings.emplace_back(line); };

  EXPECT_EQ(kExitNormal, RunDriver("/ALLF /ALF", platform));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ((std::vector<std::string>{
                "vorla: /ALF is not a switch of VORLA; ignored",
                "vorla: warning: Read Only, Not Rewritten C:\\BBS\\FILES\\DIR2",
                "vorla: warning: Unable to Find C:\\BBS\\FILES\\DIR3",
                "vorla: warning: Owner Not Kept, Not Rewritten C:\\BBS\\FILES\\SHARED",
                "vorla: warning: Held Open, Not Rewritten C:\\BBS\\RETRO\\RETDIR1",
            }),
            warnings);

  // A missing selection file is made empty: the listings of the next run hold nothing.
  node.reset();
  ASSERT_EQ(0, host.Remove("/run/CONF.VRL"));
  warnings.clear();
  EXPECT_EQ(kExitNormal, RunDriver("", platform));
  EXPECT_EQ(
      (std::vector<std::string>{"vorla: warning: Selection File Not Found, Made Empty CONF.VRL"}),
      warnings);
}

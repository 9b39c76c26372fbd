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
#include "dos/posix_host_fs.h"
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
  host.Fail(HostFault(HostOp::kOpen, EACCES).Path("SHARED.VRL").Mode(OpenMode::kCreate));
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

}  // namespace

TEST(WholeRunOverPosixTest, ADirFileHeldOpenByANodeIsListedAndLeftForALaterRun) {
  namespace stdfs = std::filesystem;
  std::string root = (stdfs::temp_directory_path() / "vorla-held-XXXXXX").string();
  ASSERT_NE(nullptr, ::mkdtemp(root.data()));
  PutFixtureBbsInFolder(root);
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

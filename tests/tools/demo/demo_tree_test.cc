/*
 * Writes demo installations into a temporary folder on the real disk and reads their files back as
 * raw bytes. One test takes the default size and checks the record layouts, the listing pieces and
 * the mix of line kinds in the DIR files. Another writes three trees to show that equal sizes and
 * seeds give equal content and another seed does not. The last needs no disk and checks which
 * sizes are refused.
 */
#include "demo/demo_tree.h"

#include <gtest/gtest.h>

#include "base/conference_file.h"
#include "base/settings.h"
#include "common/host_files.h"
#include "dirfile/dir_line.h"
#include "host/posix_host_fs.h"
#include "support/report_text.h"
#include "support/temp_folder.h"

namespace {

class DemoTreeTest : public testing::Test {
 protected:
  // A failed read is reported with the file's name but does not stop the test; the caller then
  // goes on with whatever bytes were read.
  std::string Read(const std::string& relative) {
    std::string bytes;
    EXPECT_EQ(0, ReadHostFile(fs_, folder_.path() + "/" + relative, &bytes)) << relative;
    return bytes;
  }
  TempFolder folder_;
  PosixHostFs fs_;
};

}  // namespace

TEST_F(DemoTreeTest, WritesAWholeInstallation) {
  WriteDemoTree(fs_, folder_.path(), DemoSize{});

  const std::string cnf = Read("VORLA.CNF");
  // Fatal, because the record is decoded next and needs its full length.
  ASSERT_EQ(kConfigRecordSize, cnf.size());
  Settings settings;
  BuildSettings(ConfigRecordFromBytes(cnf), 1, &settings);
  EXPECT_EQ("Amber Lantern BBS", settings.bbs_name);
  EXPECT_EQ("C:\\BBS\\", settings.host_folder);
  EXPECT_TRUE(settings.build_listings);
  EXPECT_NE(Read("VORLA.DRV").find("\nC: " + folder_.path() + "/c\n"), std::string::npos);
  EXPECT_EQ("XXYX", Read("CONF.VRL"));

  const std::string cnames = Read("c/BBS/CNAMES.@@@");
  ASSERT_EQ(2 + 4 * kConferenceRecordSize, cnames.size());
  EXPECT_EQ(std::string("\x03\x02", 2), cnames.substr(0, 2));  // 515, little-endian
  // The third record: the two leading bytes and two whole records are skipped.
  const std::string workshop = cnames.substr(2 + 2 * kConferenceRecordSize, kConferenceRecordSize);
  EXPECT_EQ("Workshop      ", workshop.substr(conf_field::kName, conf_field::kNameWidth));
  EXPECT_EQ("C:\\BBS\\WORKSHOP\\DIRS.LST", workshop.substr(conf_field::kDirList, 24));

  const std::string dir_list = Read("c/BBS/WORKSHOP/DIRS.LST");
  ASSERT_EQ(3 * 96u, dir_list.size());
  // Records are 96 bytes, so the second starts at 96; its path is padded with blanks to 30 (20 +
  // 10 here) and its description starts 60 bytes in.
  EXPECT_EQ("C:\\BBS\\WORKSHOP\\DIR2" + std::string(10, ' '), dir_list.substr(96, 30));
  EXPECT_EQ("C Libraries", dir_list.substr(96 + 60, 11));

  for (const char* piece : {"ALLFILES.VRL", "ALLFILES.END", "Workshop.VRL", "Workshop.END", "TITLE",
                            "0.1", "0.UPL", "0.DIR", "2.DIR", "3.PRI"}) {
    SCOPED_TRACE(piece);
    EXPECT_FALSE(Read(std::string("c/BBS/LISTS/") + piece).empty());
  }

  // Every kind of DIR line occurs, and some stand between entries.
  enum Kind {
    kOnline,
    kOffLine,
    kDeleted,
    kContinuation,
    kDisplay,
    kColour,
    kEmpty,
    kOther,
    // Not a kind of its own: a second tally for lines already counted under their kind.
    kAfterFirstEntry,
    kKinds
  };
  int seen[kKinds] = {};
  int dir_files = 0;
  for (const char* conf : {"MAIN", "ARCADE", "WORKSHOP", "ALMANAC"}) {
    for (const char* name : {"DIR1", "DIR2", "DIR3", "UPLOADS", "PRIVATE"}) {
      ++dir_files;
      bool entry_seen = false;
      for (const std::string& line : SplitLines(Read(std::string("c/BBS/") + conf + "/" + name))) {
        EXPECT_LE(line.size(), 78u) << line;
        if (IsCountedEntry(line)) {
          const EntryStatus status = EntryStatusOf(line);
          // A status that is neither online nor off-line is tallied as deleted, which relies on
          // IsCountedEntry having turned away lines without a status.
          ++seen[status == EntryStatus::kOnline    ? kOnline
                 : status == EntryStatus::kOffLine ? kOffLine
                                                   : kDeleted];
          EXPECT_GT(EntrySizeOf(line), 0) << line;
          entry_seen = true;
          continue;
        }
        Kind kind = kOther;
        // Tested first, so that an empty line does not end up as kOther.
        if (line.empty())
          kind = kEmpty;
        else if (line[0] == ' ')
          kind = kContinuation;
        else if (line[0] == '%')
          kind = kDisplay;
        else if (line.compare(0, 2, "@X") == 0)
          kind = kColour;
        ++seen[kind];
        // Continuation lines are left out since they belong to an entry; what counts is a display,
        // colour, empty or other line after the file's first entry.
        if (entry_seen && kind != kContinuation) ++seen[kAfterFirstEntry];
      }
    }
  }
  EXPECT_EQ(20, dir_files);
  for (int k = 0; k < kKinds; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(seen[k], 0);
  }
}

TEST_F(DemoTreeTest, SizesAndSeedDecideTheBytes) {
  const DemoSize size{9, 2, 40, 50, 5};
  ASSERT_EQ("", DemoSizeProblem(size));
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(0, fs_.MakeDir(folder_.path() + "/" + name));
  WriteDemoTree(fs_, folder_.path() + "/a", size);
  WriteDemoTree(fs_, folder_.path() + "/b", size);
  DemoSize other_seed = size;
  other_seed.seed = 6;
  WriteDemoTree(fs_, folder_.path() + "/c", other_seed);

  EXPECT_EQ("XXYXXXYXX", Read("a/CONF.VRL"));
  EXPECT_EQ(2 + 9 * kConferenceRecordSize, Read("a/c/BBS/CNAMES.@@@").size());
  // A directory file is compared because it can match between roots; VORLA.DRV holds the host path
  // and would differ.
  EXPECT_EQ(Read("a/c/BBS/CONF9/DIR2"), Read("b/c/BBS/CONF9/DIR2"));
  EXPECT_NE(Read("a/c/BBS/CONF9/DIR2"), Read("c/c/BBS/CONF9/DIR2"));
  int entries = 0, continuations = 0;
  for (const std::string& line : SplitLines(Read("a/c/BBS/HARBOR/DIR1"))) {
    entries += EntryStatusOf(line) != EntryStatus::kNone;
    continuations += !line.empty() && line[0] == ' ';
  }
  EXPECT_EQ(40, entries);
  // Only the entry count is exact. A continuation setting of 50 over 40 entries points to about 20
  // lines, and the bounds accept 11 to 29.
  EXPECT_GT(continuations, 10);
  EXPECT_LT(continuations, 30);
}

TEST(DemoSizeTest, RejectsUnusableSizes) {
  struct Case {
    DemoSize size;
    const char* problem;
  };
  // Each case puts one value out of range and keeps the others usable, so the word found in the
  // message shows which check refused it.
  const Case kCases[] = {{{0, 3, 12, 30, 1}, "conferences"},
                         {{100, 3, 12, 30, 1}, "conferences"},
                         {{4, 1000, 12, 30, 1}, "directories"},
                         {{4, 3, 0, 30, 1}, "entries"},
                         {{4, 3, 12, 101, 1}, "continuation"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.problem);
    EXPECT_NE(DemoSizeProblem(c.size).find(c.problem), std::string::npos);
  }
}

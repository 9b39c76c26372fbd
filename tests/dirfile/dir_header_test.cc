/*
 * Checks the header box of a DIR file, from the name of its include file to the bytes on disk. The
 * formatting tests write into a string under a fixed clock, so the same input gives the same text
 * on each run. The last test goes through a DOS file system laid over an in-memory host and
 * compares the written file with what the formatter gives for the same input.
 */
#include "dirfile/dir_header.h"

#include <gtest/gtest.h>

#include "host/unforeseen_error.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"
#include "support/test_settings.h"

namespace {

// Exactly 40 characters, which is also the longest name the box row test tries.
constexpr char kFortyCharacterName[] = "The Harbour Lights Information Exchange!";

}  // namespace

// The conference part is the index less one, and the folder is joined on as it stands, with no
// backslash added: conference 4, directory 7 gives X3.7. Directories 1000 and 1001 take the
// extensions UPL and PRI, while 999 is still written as a number.
TEST(DirHeaderTest, IncludeFileNameFollowsConferenceAndDirectory) {
  struct Case {
    const char* folder;
    int dir_number, conf_index;
    const char* name;
  };
  const Case kCases[] = {
      {"D:\\HDR\\X", 7, 4, "D:\\HDR\\X3.7"},
      {"D:\\HDR\\X", 1000, 1, "D:\\HDR\\X0.UPL"},
      {"D:\\HDR\\X", 1001, 1, "D:\\HDR\\X0.PRI"},
      {"D:\\HDR\\X", 12, 11, "D:\\HDR\\X10.12"},
      {"", 999, 1, "0.999"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    settings.listing_folder = c.folder;
    EXPECT_EQ(c.name, IncludeFileName(settings, c.dir_number, c.conf_index));
  }
}

TEST(DirHeaderTest, MatchesGoldenFiles) {
  struct Case {
    const char* golden;
    const char* bbs_name;
    bool title_switch;
    IncludeFile include;
    const char* description;
    // Filled by Counters: three file counts, then three byte counts, each in the order on-line,
    // off-line, deleted. The 1234567890123 bytes of the last case do not fit in 32 bits.
    DirCounters counters;
    int dir_number, conf_index;
  };
  const Case kCases[] = {
      {"dirfile/header_title_and_include.txt", kFortyCharacterName, true, IncludeFile::kPresent,
       "Utilities for DOS   ", Counters(1234, 0, 2, 5678901, 0, 1024), 7, 4},
      {"dirfile/header_plain.txt", "", false, IncludeFile::kAbsent, "Games",
       Counters(0, 0, 0, 0, 0, 0), 1, 1},
      {"dirfile/header_include_wide_sum.txt", "Night Owl BBS", false, IncludeFile::kPresent,
       "Private Uploads", Counters(3, 1, 0, 1234567890123, 5, 0), 1001, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    // Month, day, hour, minute and second are single digits, so a change in their padding shows in
    // the golden text.
    FixedClock clock(1992, 5, 1, 9, 4, 6);
    StringSink out;
    FormatDirHeader(out, clock, HeaderSettings(c.bbs_name, c.title_switch), c.description,
                    c.counters, c.dir_number, c.conf_index, c.include);
    EXPECT_TRUE(MatchesGolden(c.golden, out.text()));
  }
}

TEST(DirHeaderTest, TitleLineWithoutListingFolderIsJustTitle) {
  FixedClock clock(1992, 5, 1, 9, 4, 6);
  Settings settings = HeaderSettings("X", true);
  settings.listing_folder = "";
  StringSink out;
  FormatDirHeader(out, clock, settings, "D", DirCounters{}, 1, 1, IncludeFile::kAbsent);
  EXPECT_EQ("%TITLE", SplitLines(out.text())[0]);
}

TEST(DirHeaderTest, EveryBoxRowIs79ColumnsWithoutColourCodes) {
  FixedClock clock(2026, 12, 31, 23, 59, 58);
  // The byte counts add up to 2147483659, just past the signed 32-bit limit of 2147483647.
  const DirCounters counters = Counters(16777216, 99999, 1, 2147483647, 0, 12);
  for (int name_length = 0; name_length <= 40; name_length += 1) {
    for (int description_length = 0; description_length <= 77; description_length += 7) {
      SCOPED_TRACE(testing::Message()
                   << "name " << name_length << ", description " << description_length);
      StringSink out;
      FormatDirHeader(out, clock, HeaderSettings(std::string(name_length, 'N'), true),
                      std::string(description_length, 'D') + "  ", counters, 5, 2,
                      IncludeFile::kPresent);
      EXPECT_TRUE(out.text().ends_with("\r\n"));  // every row ends in CR LF
      const std::vector<std::string> lines = SplitLines(out.text());
      // Two % lines and 13 box rows. A failed ASSERT leaves the test, so the indexing below cannot
      // run past a shorter list.
      ASSERT_EQ(15u, lines.size());
      EXPECT_EQ("%C:\\BBS\\LIST\\TITLE", lines[0]);
      EXPECT_EQ("%C:\\BBS\\LIST\\1.5", lines[1]);
      for (size_t i = 2; i < 15; ++i) {
        // Colour codes take bytes but no screen column, so they are stripped before the width is
        // measured.
        EXPECT_EQ(79u, WithoutColourCodes(lines[i]).size()) << "row " << i - 1;
      }
    }
  }
}

TEST(DirHeaderTest, WriteReplacesTheFileLinksAnIncludeAndMarksTheStage) {
  FixedClock clock(1992, 5, 1, 9, 4, 6);
  MemoryHostFs host(clock);
  DriveMap drives;
  drives.roots['C' - 'A'] = "/c";
  host.PutFile("/c/bbs/vorla/dir1.vrl", "the old header\r\n");
  // Conference 1, directory 1 gives the name 0.1. With that file in the listing folder, the header
  // must equal the one formatted with kPresent.
  host.PutFile("/c/bbs/list/0.1", "the sysop's include text\r\n");
  DosFs fs(host, clock, drives, "/c");
  SilentDisplay display;
  Console console(display);
  const Settings settings = HeaderSettings("Night Owl BBS", true);
  const DirCounters counters = Counters(2, 1, 0, 300, 40, 0);

  WriteDirHeader(fs, console, clock, settings, "Utilities", "C:\\BBS\\VORLA\\DIR1.VRL", counters, 1,
                 1);

  StringSink expected;
  FormatDirHeader(expected, clock, settings, "Utilities", counters, 1, 1, IncludeFile::kPresent);
  // The whole file is compared, so any rest of the old header would fail here.
  EXPECT_TRUE(BytesMatch(expected.text(), host.GetFile("/c/bbs/vorla/dir1.vrl").value_or("")));
  EXPECT_EQ("%C:\\BBS\\LIST\\0.1",
            SplitLines(host.GetFile("/c/bbs/vorla/dir1.vrl").value_or(""))[1]);
  // The stage marker on the "Reading" row, blanks on the other two.
  EXPECT_EQ(0xFE, console.cells()[18][26].ch);
  EXPECT_EQ(Console::Attribute(14, 9), console.cells()[18][26].attr);
  EXPECT_EQ(' ', console.cells()[17][26].ch);
  EXPECT_EQ(' ', console.cells()[19][26].ch);

  // A header whose folder is missing cannot be written: the run stops.
  EXPECT_THROW(WriteDirHeader(fs, console, clock, settings, "X", "C:\\NONE\\VORLA\\DIR2.VRL",
                              counters, 2, 1),
               UnforeseenError);
}

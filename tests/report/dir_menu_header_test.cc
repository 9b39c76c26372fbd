/*
 * Checks the head of a directory menu: an optional line that links the operator's own header file,
 * then the box with the conference title and the column headings. The tests build a raw conference
 * record, format the head into a string under a stopped clock and look at the lines without their
 * colour codes. Formatting also cleans the name inside the record, so the record is an output as
 * well as an input. WriteDirMenuHeader is run against an in-memory file system, because there the
 * link depends on a file being present.
 */
#include "report/dir_menu_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "report/summary_line.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"
#include "support/test_settings.h"

namespace {

// Builds a record whose name field is padded with `fill`, a blank or a NUL. The name must not be
// longer than kNameWidth, or it would run into the 'x' bytes that stand for the rest of the
// record.
ConferenceRecord RecordNamed(std::string_view name, char fill) {
  ConferenceRecord record;
  record.bytes.fill('x');  // the other fields must not matter
  std::memset(record.bytes.data(), fill, conf_field::kNameWidth);
  std::memcpy(record.bytes.data(), name.data(), name.size());
  return record;
}

// Takes the record by reference because formatting rewrites its name field, which the caller may
// inspect afterwards. An empty `header_file` leaves out the display line.
std::vector<std::string> HeadLines(const Settings& settings, ConferenceRecord& record,
                                   std::string_view header_file) {
  FixedClock clock(1992, 3, 7, 21, 5, 9);
  StringSink menu;
  FormatDirMenuHeader(menu, clock, record, settings, header_file);
  return SplitLines(menu.text());
}

// The number in the file name is the conference index less one, so index 1 gives HDR0.DIR and
// index 13 gives HDR12.DIR.
TEST(DirMenuHeaderTest, HeaderFileNameCarriesTheConferenceNumber) {
  const Settings settings = ReportSettings();
  EXPECT_EQ("C:\\BBS\\HDR0.DIR", DirMenuHeaderFileName(settings, 1));
  EXPECT_EQ("C:\\BBS\\HDR4.DIR", DirMenuHeaderFileName(settings, 5));
  EXPECT_EQ("C:\\BBS\\HDR12.DIR", DirMenuHeaderFileName(settings, 13));
}

// No file system takes part here: the display line depends only on whether a path is passed. It
// adds one line in front, which makes 11 lines instead of 10 and moves the box down by one.
TEST(DirMenuHeaderTest, DisplayLineOnlyForAnExistingHeaderFile) {
  ConferenceRecord record = RecordNamed("MAIN", ' ');
  std::vector<std::string> lines = HeadLines(ReportSettings(), record, "C:\\BBS\\HDR0.DIR");
  ASSERT_EQ(11u, lines.size());
  EXPECT_EQ("%C:\\BBS\\HDR0.DIR", lines[0]);
  lines = HeadLines(ReportSettings(), record, "");
  ASSERT_EQ(10u, lines.size());
  EXPECT_EQ("@X1F\xC9", lines[0].substr(0, 5));  // the file begins with the top row
  EXPECT_EQ(" ", lines[9]);
}

TEST(DirMenuHeaderTest, NameFieldCleanedAndEveryBoxRow79Columns) {
  struct Case {
    const char* bbs_name;
    const char* conf_name;
    char fill;
    const char* title;
    int title_left, title_right;
  };
  // The title row has 77 columns between its borders, shared by the title and the line characters
  // on both sides: 28 + 21 + 28 for SYSOPS, 24 + 29 + 24 for the 14-letter name. With an empty
  // name the 15 columns of " File Directory" leave 62, split 30 and 32. NUL and blank padding must
  // give the same title.
  const Case kCases[] = {
      {"", "SYSOPS", ' ', "SYSOPS File Directory", 28, 28},
      {"The Night Owl BBS", "SYSOPS", '\0', "SYSOPS File Directory", 28, 28},
      {"0123456789012345678901234567890123456789", "ABCDEFGHIJKLMN", ' ',
       "ABCDEFGHIJKLMN File Directory", 24, 24},
      {"Twelve chars", "", '\0', " File Directory", 30, 32},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "conference \"" << c.conf_name << "\", BBS \"" << c.bbs_name << "\"");
    Settings settings = ReportSettings();
    settings.bbs_name = c.bbs_name;
    ConferenceRecord record = RecordNamed(c.conf_name, c.fill);
    const std::vector<std::string> lines = HeadLines(settings, record, "");
    ASSERT_EQ(10u, lines.size());
    // Nine rows are measured; the tenth line is the single blank that closes the head.
    for (int row = 0; row < 9; ++row) {
      SCOPED_TRACE(testing::Message() << "row " << row + 1);
      EXPECT_EQ(79u, WithoutColourCodes(lines[row]).size());
    }
    const std::string title_row = WithoutColourCodes(lines[3]);
    EXPECT_EQ(std::string(c.title_left, '\xC4'), title_row.substr(1, c.title_left));
    EXPECT_EQ(c.title, title_row.substr(1 + c.title_left, std::strlen(c.title)));
    EXPECT_EQ(std::string(c.title_right, '\xC4'),
              title_row.substr(78 - c.title_right, c.title_right));
    // The record's name field now holds the name padded with blanks.
    std::string field(c.conf_name);
    field.resize(conf_field::kNameWidth, ' ');
    EXPECT_EQ(field, record.Field(conf_field::kName, conf_field::kNameWidth));
    // The first byte after the name field must still be 'x', so the padding has not run past the
    // field.
    EXPECT_EQ('x', record.bytes[conf_field::kNameWidth]);
  }
}

TEST(DirMenuHeaderTest, HeadingsStandOverTheFigureColumns) {
  ConferenceRecord record = RecordNamed("MAIN", ' ');
  const std::string headings = WithoutColourCodes(HeadLines(ReportSettings(), record, "")[7]);
  EXPECT_EQ(6u, headings.find("Directory Descriptions"));  // columns 7-28
  EXPECT_EQ(45u, headings.find("Active Files"));           // columns 46-57
  EXPECT_EQ(65u, headings.find("Total Bytes"));            // columns 66-76
}

TEST(DirMenuHeaderTest, WriteLinksTheHeaderFileOnlyWhenItExists) {
  FixedClock clock(1992, 3, 7, 21, 5, 9);
  MemoryHostFs host(clock);
  host.PutDir("/c/BBS");
  host.PutFile("/c/BBS/hdr4.dir", "operator's menu head");  // DOS names are case-blind
  DriveMap drives;
  drives.roots['C' - 'A'] = "/c";
  DosFs fs(host, clock, drives, "/c");
  // Index 5 asks for HDR4.DIR, which is present under a lower-case host name, and the link line
  // shows the DOS spelling. Index 6 asks for HDR5.DIR, which is absent, so the menu starts at once
  // with the corner of the box.
  for (int conf_index : {5, 6}) {
    SCOPED_TRACE(testing::Message() << "conference " << conf_index);
    ConferenceRecord record = RecordNamed("SYSOPS", ' ');
    StringSink menu;
    WriteDirMenuHeader(menu, fs, clock, record, ReportSettings(), conf_index);
    const std::vector<std::string> lines = SplitLines(menu.text());
    if (conf_index == 5) {
      EXPECT_EQ("%C:\\BBS\\HDR4.DIR", lines[0]);
    } else {
      EXPECT_EQ('\xC9', WithoutColourCodes(lines[0])[0]);
    }
  }
}

// Whole directory-menu files, as the conference and directory passes write them.
TEST(DirMenuHeaderTest, MenuFilesMatchGolden) {
  struct Case {
    const char* golden;
    const char* conf_name;
    char fill;
    int conf_index;
    bool header_file;
  };
  const Case kCases[] = {
      {"report/dir_menu_main.txt", "MAIN BOARD", ' ', 1, true},
      {"report/dir_menu_sysops.txt", "SYSOPS", '\0', 5, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    const Settings settings = ReportSettings();
    FixedClock clock(1992, 3, 7, 21, 5, 9);
    ConferenceRecord record = RecordNamed(c.conf_name, c.fill);
    StringSink menu;
    // The path is passed without a file behind it, since FormatDirMenuHeader is called directly
    // with the name to show.
    FormatDirMenuHeader(menu, clock, record, settings,
                        c.header_file ? DirMenuHeaderFileName(settings, c.conf_index) : "");
    DirCounters counters;
    counters.DirFiles[kSlotOnline] = 12;
    counters.DirBytes[kSlotOnline] = 3456789;
    WriteSummaryLine(&menu, nullptr, settings, "Utilities for DOS                 ", counters, 1);
    counters.DirFiles[kSlotOnline] = 1;
    counters.DirBytes[kSlotOnline] = 1500;
    WriteSummaryLine(&menu, nullptr, settings, "Games                             ", counters, 2);
    // The totals are set by hand, the size in whole kilobytes with each directory's fraction
    // dropped: 3456789 / 1024 gives 3375 and 1500 / 1024 gives 1. The files are 12 + 1.
    counters.DirFiles[kSlotTotal] = 13;
    counters.DirBytes[kSlotTotal] = 3375 + 1;
    WriteConferenceTotals(&menu, nullptr, settings, counters, c.conf_index);
    EXPECT_TRUE(MatchesGolden(c.golden, menu.text()));
  }
}

}  // namespace

/*
 * Checks the lines that a directory menu and a bulletin get for a directory and for a conference's
 * totals: column positions, colour codes, figures too wide for their field, and the switches that
 * turn each report on. Small helpers fill the counters with the figures under test plus decoys in
 * other slots, and the writers append to in-memory sinks. Column checks work on text without its
 * colour codes, because the codes take up characters but no columns. The last test compares a
 * whole conference with golden files.
 */
#include "report/summary_line.h"

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/test_settings.h"

namespace {

// Padded to the full width, so that with the six characters of the sequence prefix it fills
// columns 1-40.
constexpr char kDescription[] = "Utilities for DOS                 ";  // 34 characters

DirCounters Online(int64_t files, int64_t bytes) {
  DirCounters counters;
  counters.DirFiles[kSlotOnline] = files;
  counters.DirBytes[kSlotOnline] = bytes;
  counters.DirFiles[kSlotDeleted] = 7;  // other slots never show
  counters.DirBytes[kSlotOffLine] = 99;
  return counters;
}

// For totals the bytes slot holds kilobytes, printed as given in front of the "K". The 5 online
// files are a decoy that would show up if the wrong slot were read.
DirCounters Totals(int64_t files, int64_t kilobytes) {
  DirCounters counters;
  counters.DirFiles[kSlotTotal] = files;
  counters.DirBytes[kSlotTotal] = kilobytes;
  counters.DirFiles[kSlotOnline] = 5;
  return counters;
}

TEST(SummaryLineTest, FiguresStandInTheirColumns) {
  struct Case {
    int sequence;
    int64_t files, bytes;
    const char* line;  // without colour codes
  };
  // The bytes field of 13 columns overflows the same way as the files field: 12345678901234 takes
  // 18 characters with its commas and 19 with the "%", so that line is six longer.
  const Case kCases[] = {
      {2, 3, 1234567, "   2) Utilities for DOS                           3             1,234,567 "},
      {17, 0, 0, "  17) Utilities for DOS                           0                     0 "},
      // Six digits do not fit "#####": "%" and the digits, the rest two columns right.
      {3, 123456, 1000,
       "   3) Utilities for DOS                       %123456                 1,000 "},
      {1, 1, 12345678901234,
       "   1) Utilities for DOS                           1         %12,345,678,901,234 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "sequence " << c.sequence);
    StringSink menu;
    WriteSummaryLine(&menu, nullptr, ReportSettings(), kDescription, Online(c.files, c.bytes),
                     c.sequence);
    EXPECT_EQ(std::string(c.line) + "\r\n", WithoutColourCodes(menu.text()));
  }
  StringSink menu;
  WriteSummaryLine(&menu, nullptr, ReportSettings(), kDescription, Online(3, 1234567), 2);
  const std::string line = WithoutColourCodes(SplitLines(menu.text())[0]);
  // The bytes end in column 73 and one blank follows.
  EXPECT_EQ(74u, line.size());
  EXPECT_EQ("    3", line.substr(46, 5));           // columns 47-51
  EXPECT_EQ("    1,234,567", line.substr(60, 13));  // columns 61-73
  // The colour changes right after the padded description: 4 + 6 + 34 + 4 = 48 characters. 0B and
  // 0E are the last two codes set by ReportSettings.
  EXPECT_EQ("@X0B   2) Utilities for DOS                 @X0E", menu.text().substr(0, 48));
}

TEST(SummaryLineTest, EachReportOnlyWithItsSwitch) {
  struct Case {
    bool menu_switch;
    bool bulletin_switch;
    bool to_menu, to_bulletin;
  };
  const Case kCases[] = {{true, true, true, true},
                         {false, true, false, true},
                         {true, false, true, false},
                         {false, false, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "menu " << c.menu_switch << ", bulletin " << c.bulletin_switch);
    Settings settings = ReportSettings();
    settings.write_dir_menus = c.menu_switch;
    settings.write_bulletin = c.bulletin_switch;
    StringSink menu, bulletin;
    WriteSummaryLine(&menu, &bulletin, settings, kDescription, Online(1, 2), 1);
    EXPECT_EQ(c.to_menu, !menu.text().empty());
    EXPECT_EQ(c.to_bulletin, !bulletin.text().empty());
    // Emptied so that the line counts below cover the totals alone.
    menu.clear();
    bulletin.clear();
    WriteConferenceTotals(&menu, &bulletin, settings, Totals(1, 2), 3);
    // The menu's three lines are a blank one, the label and the figures; the bulletin has a blank
    // one and a single line with both. A last argument of 1 instead of 3 would give the menu two
    // lines as well.
    EXPECT_EQ(c.to_menu ? 3u : 0u, SplitLines(menu.text()).size());
    EXPECT_EQ(c.to_bulletin ? 2u : 0u, SplitLines(bulletin.text()).size());
  }
  // A report that is not open gets nothing, whatever its switch.
  WriteSummaryLine(nullptr, nullptr, ReportSettings(), kDescription, Online(1, 2), 1);
  // ReportSettings has both switches on, so only the null sinks hold the output back. There is
  // nothing to compare: the calls just have to return.
  WriteConferenceTotals(nullptr, nullptr, ReportSettings(), Totals(1, 2), 1);
}

TEST(ConferenceTotalsTest, MainBoardOneLineOtherConferencesTwoInTheMenu) {
  StringSink menu, bulletin;
  WriteConferenceTotals(&menu, &bulletin, ReportSettings(), Totals(42, 1234567), 1);
  const std::string one_line =
      "  Total Files and Bytes                          42             1,234,567 K";
  EXPECT_EQ("\r\n" + one_line + "\r\n", WithoutColourCodes(menu.text()));
  // Compared with the colour codes left in, so both reports must use the same ones.
  EXPECT_EQ(menu.text(), bulletin.text());
  EXPECT_EQ(74u, one_line.find('K'));  // column 75

  menu.clear();
  bulletin.clear();
  // With 2 instead of 1 the menu puts label and figures on separate lines, and the figures and the
  // "K" move one column to the left.
  WriteConferenceTotals(&menu, &bulletin, ReportSettings(), Totals(42, 1234567), 2);
  const std::vector<std::string> lines = SplitLines(menu.text());
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("", lines[0]);
  EXPECT_EQ("@X0B  Total Files and Bytes             ", lines[1]);
  const std::string only = WithoutColourCodes(lines[2]);
  EXPECT_EQ("  For this conference only:                     42             1,234,567 K", only);
  EXPECT_EQ("   42", only.substr(45, 5));           // columns 46-50
  EXPECT_EQ("    1,234,567", only.substr(59, 13));  // columns 60-72
  EXPECT_EQ(73u, only.find('K'));                   // column 74
  // The bulletin always has the one-line form.
  EXPECT_EQ("\r\n" + one_line + "\r\n", WithoutColourCodes(bulletin.text()));
}

TEST(ConferenceTotalsTest, MenuAndBulletinLinesMatchGolden) {
  // A conference's lines in the order the passes write them: two directories, the totals.
  StringSink menu, bulletin;
  const Settings settings = ReportSettings();
  WriteSummaryLine(&menu, &bulletin, settings, kDescription, Online(3, 1234567), 1);
  WriteSummaryLine(&menu, &bulletin, settings, "SYSOPS Recent Uploads             ", Online(0, 0),
                   2);
  // 1205 is 1234567 / 1024 rounded down, worked out by hand: the writer prints the totals it is
  // given and does not add up the lines before.
  WriteConferenceTotals(&menu, &bulletin, settings, Totals(3, 1205), 4);
  EXPECT_TRUE(MatchesGolden("report/summary_menu.txt", menu.text()));
  EXPECT_TRUE(MatchesGolden("report/summary_bulletin.txt", bulletin.text()));
}

}  // namespace

/*
 * Checks the heading block that WriteBulletinHeader writes for a bulletin. The block goes into a
 * string under a clock stopped at one moment, so its text is the same on every run. One test
 * compares it whole with a golden file; the others split it into lines and strip the colour codes
 * before measuring widths and columns.
 */
#include "report/bulletin_header.h"

#include <gtest/gtest.h>

#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/test_settings.h"

namespace {

std::vector<std::string> HeaderLines(const Settings& settings) {
  FixedClock clock(1992, 3, 7, 21, 5, 9);
  StringSink sink;
  WriteBulletinHeader(sink, clock, settings);
  return SplitLines(sink.text());
}

TEST(BulletinHeaderTest, MatchesGolden) {
  FixedClock clock(1992, 3, 7, 21, 5, 9);
  StringSink sink;
  WriteBulletinHeader(sink, clock, ReportSettings());
  EXPECT_TRUE(MatchesGolden("report/bulletin_header.txt", sink.text()));
}

TEST(BulletinHeaderTest, BoxRowsAre79ColumnsAndTheNameIsCentred) {
  struct Case {
    const char* name;
    int left, right;
  };
  // The box has 77 columns between its borders, so left + name length + right is 77 in each case.
  // The name leans left where the split is uneven: "Owl" stands between 36 and 38 blanks, not 37
  // and 37.
  const Case kCases[] = {
      {"", 38, 39},
      {"0123456789012345678901234567890123456789", 18, 19},
      {"Owl", 36, 38},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "name \"" << c.name << "\"");
    Settings settings = ReportSettings();
    settings.bbs_name = c.name;
    const std::vector<std::string> lines = HeaderLines(settings);
    ASSERT_EQ(7u, lines.size());
    for (int row : {0, 1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "row " << row + 1);
      EXPECT_EQ(79u, WithoutColourCodes(lines[row]).size());
    }
    const std::string name_row = WithoutColourCodes(lines[1]);
    EXPECT_EQ(std::string(c.left, ' '), name_row.substr(1, c.left));
    EXPECT_EQ(std::string(c.right, ' '), name_row.substr(78 - c.right, c.right));
    EXPECT_EQ("", lines[5]);
  }
}

TEST(BulletinHeaderTest, HeadingsStandOverTheFigureColumns) {
  const std::string headings = WithoutColourCodes(HeaderLines(ReportSettings())[6]);
  EXPECT_EQ(74u, headings.size());
  EXPECT_EQ(45u, headings.find("Total Files"));   // columns 46-56
  EXPECT_EQ(62u, headings.find("Total KBytes"));  // columns 63-74
  EXPECT_EQ(0u, HeaderLines(ReportSettings())[6].find("@X0E"));
}

}  // namespace

/*
 * Checks the header written above a directory's section of the listing, first as whole texts
 * against golden files, then by its shape over a range of title lengths. Both tests write into a
 * StringSink and pass a page line counter that the header writer sets.
 */
#include "report/listing_section_header.h"

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/test_settings.h"

TEST(ListingSectionHeaderTest, MatchesGoldenFiles) {
  struct Case {
    const char* golden;
    const char* title;
    DirCounters counters;
  };
  const Case kCases[] = {
      {"report/section_main_board.txt", "Utilities", Counters(1234, 0, 2, 5678901, 0, 1024)},
      {"report/section_wide_sum.txt", "Flight Simulators (Aviation conference)",
       Counters(3, 1, 0, 1234567890123, 5, 0)},
      {"report/section_empty.txt", "", Counters(0, 0, 0, 0, 0, 0)},
  };
  const Settings settings = HeaderSettings("Any BBS", false);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    StringSink body;
    int page_lines = 0;
    WriteListingSectionHeader(body, c.counters, c.title, &page_lines, settings);
    EXPECT_TRUE(MatchesGolden(c.golden, body.text()));
  }
}

TEST(ListingSectionHeaderTest, EveryBoxLineIs79ColumnsAndPageLinesBecomes10) {
  const Settings settings = HeaderSettings("Any BBS", false);
  const DirCounters counters = Counters(16777216, 99999, 1, 2147483647, 0, 12);
  // Box lines are 79 columns wide; 77 is that width less one column at either side.
  for (int length = 0; length <= 77; ++length) {
    SCOPED_TRACE(testing::Message() << "title length " << length);
    StringSink body;
    // A different start on each round shows that the counter is set, not added to: from 3 it must
    // become 10, not 13.
    int page_lines = length;  // whatever it was before
    WriteListingSectionHeader(body, counters, std::string(length, 'T'), &page_lines, settings);
    EXPECT_EQ(10, page_lines);
    EXPECT_TRUE(body.text().ends_with("\r\n"));  // every line ends in CR LF
    const std::vector<std::string> lines = SplitLines(body.text());
    // ASSERT, because the lines are indexed up to 9 below. The form feed counts as the first of
    // the ten.
    ASSERT_EQ(10u, lines.size());
    EXPECT_EQ("\f", lines[0]);
    for (size_t i = 1; i < 10; ++i) EXPECT_EQ(79u, lines[i].size()) << "line " << i + 1;
    EXPECT_NE(std::string::npos, lines[2].find(std::string(length, 'T')));
  }
}

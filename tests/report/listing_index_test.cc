/*
 * Pins the exact text of a directory index: entry lines that dots fill up to column 60 with the
 * page number after them, and the headings and conference separator that go around them.
 */
#include "report/listing_index.h"

#include <gtest/gtest.h>

namespace {

TEST(IndexEntryLineTest, DotsUpToColumn60ThenThePage) {
  struct Case {
    const char* description;
    int64_t page;
    size_t dots;
    const char* tail;
  };
  const Case kCases[] = {
      {"Utilities for DOS                 ", 1, 43, " 1"},  // trailing blanks removed
      {"Games", 10, 55, " 10"},
      {"", 7, 60, " 7"},
      {"1234567890123456789012345678901234", 123, 26, " 123"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "description \"" << c.description << "\"");
    const std::string line = IndexEntryLine(c.description, c.page);
    // The dots start where the text ends: 60 - 43 = 17, the length of "Utilities for DOS" once its
    // trailing blanks are gone.
    const size_t text = 60 - c.dots;
    EXPECT_EQ(std::string(c.dots, '.'), line.substr(text, c.dots));
    EXPECT_EQ(c.tail, line.substr(60));
    EXPECT_EQ(std::string(c.description).substr(0, text), line.substr(0, text));
  }
}

TEST(IndexHeadTest, HeadsAndSeparator) {
  // All three writers append to one sink, so the expected text also depends on the order of the
  // calls.
  StringSink index;
  WriteAllFilesIndexHead(index);
  WriteConferenceSeparator(index, "SYSOPS");
  WriteOwnIndexHead(index);
  EXPECT_EQ(
      "     Directory                                             Page\r\n\r\n"
      " \r\n      ******SYSOPS Conference *****\r\n\r\n"  // a line of one blank first
      "      Directory                                             Page\r\n\r\n",
      index.text());
}

}  // namespace

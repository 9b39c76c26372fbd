// The console's kept line counters: whatever is printed, the cells, the cursor and the
// colours are those PrintAt would have left, and a frame drawn later shows the last number.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Draws only when told a frame is due, and keeps the grid of each change it was handed.
class ThrottledDisplay : public Display {
 public:
  void Changed(const CellGrid& cells, int, int, bool) override { frames.push_back(cells); }
  bool FrameDue() override { return due; }
  void MessageLine(std::string_view) override {}
  void Finish(const CellGrid& cells, int, int) override { frames.push_back(cells); }

  bool due = false;
  std::vector<CellGrid> frames;
};

struct Print {
  int row, col;
  int64_t number;
};

void ExpectSameConsole(const Console& expected, const Console& actual) {
  EXPECT_EQ(expected.cursor_row(), actual.cursor_row());
  EXPECT_EQ(expected.cursor_col(), actual.cursor_col());
  EXPECT_EQ(expected.attr(), actual.attr());
  EXPECT_TRUE(expected.cells() == actual.cells());
}

TEST(ConsoleTest, KeptNumbersLeaveWhatPrintAtLeaves) {
  struct Case {
    const char* name;
    std::vector<Print> prints;
  };
  const Case kCases[] = {
      {"counting up", {{18, 65, 1}, {18, 65, 2}, {18, 65, 999}, {18, 65, 1000}}},
      {"a shorter number over a longer one", {{18, 65, 12345}, {18, 65, 7}}},
      {"negative numbers", {{20, 65, -5}, {20, 65, 3}, {20, 65, -1234}}},
      {"two fields in turn", {{18, 65, 250}, {20, 65, 1}, {18, 65, 251}, {20, 65, 2}}},
      {"overlapping places", {{18, 60, 123456}, {18, 62, 9}}},
      {"wrapping at the row's end", {{25, 75, 1234567890}, {25, 78, 5}}},
      {"off the screen", {{0, 65, 4}, {18, 81, 44}, {18, 65, 5}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SilentDisplay plain;
    Console expected(plain);
    ThrottledDisplay throttled;
    Console actual(throttled);
    for (const Print& p : c.prints) {
      expected.PrintAt(p.row, p.col, 14, 9, PrintedNumber(p.number).text());
      actual.PrintNumberAt(p.row, p.col, 14, 9, p.number);
    }
    ExpectSameConsole(expected, actual);
  }
}

TEST(ConsoleTest, AFrameShowsTheLastKeptNumber) {
  ThrottledDisplay display;
  Console console(display);
  for (int64_t n = 1; n <= 300; ++n) console.PrintNumberAt(18, 65, 14, 9, n);
  EXPECT_TRUE(display.frames.empty());  // nothing was due

  // The next change that is drawn carries the number.
  console.PutCell(19, 27, 254, 0x1E);
  ASSERT_EQ(1u, display.frames.size());
  EXPECT_EQ('3', display.frames.back()[17][65].ch);
  EXPECT_EQ('0', display.frames.back()[17][67].ch);

  // With a frame due the number is drawn at once.
  display.due = true;
  console.PrintNumberAt(20, 65, 14, 9, 42);
  ASSERT_EQ(2u, display.frames.size());
  EXPECT_EQ('4', display.frames.back()[19][65].ch);

  display.due = false;
  console.PrintNumberAt(20, 65, 14, 9, 77);
  console.Finish();
  EXPECT_EQ('7', display.frames.back()[19][65].ch);
}

TEST(ConsoleTest, FieldsPrintedTogetherLeaveWhatPrintAtLeavesInOneChange) {
  struct Case {
    const char* name;
    Console::Field fields[3];
  };
  const Case kCases[] = {
      {"stage markers", {{18, 27, " "}, {19, 27, "\xFE"}, {20, 27, " "}}},
      {"off the screen and wrapping", {{0, 5, "ab"}, {3, 81, "cd"}, {25, 79, "efgh"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SilentDisplay plain;
    Console expected(plain);
    ThrottledDisplay throttled;
    throttled.due = true;
    Console actual(throttled);
    for (Console* console : {&expected, &actual}) {
      console->PrintAt(2, 2, 7, 0, "x");
      console->PrintNumberAt(18, 65, 14, 9, 250);  // a kept number goes into the cells first
    }
    throttled.frames.clear();
    for (const Console::Field& f : c.fields) expected.PrintAt(f.row, f.col, 14, 9, f.text);
    actual.PrintFieldsAt({c.fields[0], c.fields[1], c.fields[2]}, 14, 9);
    ASSERT_EQ(1u, throttled.frames.size());
    EXPECT_TRUE(expected.cells() == throttled.frames.back());
    ExpectSameConsole(expected, actual);
  }
}

TEST(ConsoleTest, PrintedNumberHasSignOrBlankAndTrailingBlank) {
  EXPECT_EQ(" 0 ", PrintedNumber(0).text());
  EXPECT_EQ(" 251 ", PrintedNumber(251).text());
  EXPECT_EQ("-7 ", PrintedNumber(-7).text());
  EXPECT_EQ("-9223372036854775808 ", PrintedNumber(INT64_MIN).text());
}

}  // namespace

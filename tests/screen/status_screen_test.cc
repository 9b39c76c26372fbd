/*
 * Draws text windows, grows them step by step and writes the status screen's fields, then compares
 * cells, rows or a full dump with what is expected. The window fixture starts from a console full
 * of 'x', so a cell missed or touched by mistake shows up. DrawWindow takes the bounds of the
 * interior and puts the frame one cell outside them, which is why the checks look one row and
 * column further out. The status tests clear a console of their own and draw the whole screen
 * before they write any field. Rows and columns count from 1.
 */
#include "screen/status_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/displays.h"
#include "support/golden.h"

namespace {

// A console whose every cell holds 'x' in 7 on 0, so untouched cells stand out.
class WindowTest : public testing::Test {
 protected:
  WindowTest() {
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c) console_.PutCell(r, c, 'x', 0x07);
    // Each PutCell above reported a change, so the count restarts at zero for the test itself.
    display_.changes = 0;
  }
  // Must stay ahead of console_: members are built in the order they are declared, and the console
  // is built from this display.
  CountingDisplay display_;
  Console console_{display_};
};

TEST_F(WindowTest, BorderCharactersOfEachStyle) {
  struct Case {
    int style;
    uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
  };
  const Case kCases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' ', ' '},       {1, 218, 196, 191, 179, 192, 196, 217},
      {2, 201, 205, 187, 186, 200, 205, 188},       {3, 214, 196, 183, 186, 211, 196, 189},
      {4, 213, 205, 184, 179, 212, 205, 190},       {9, 213, 205, 184, 179, 212, 205, 190},
      {256 + 2, 201, 205, 187, 186, 200, 205, 188},  // only the low byte counts
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    // The interior is columns 10 to 14 and rows 5 to 7, so the corners lie in columns 9 and 15 of
    // rows 4 and 8.
    DrawWindow(console_, 10, 5, 14, 7, "", c.style, 0, 7, 1, 0);
    EXPECT_EQ(c.top_left, CellAt(console_, 4, 9).ch);
    EXPECT_EQ(c.top, CellAt(console_, 4, 10).ch);
    EXPECT_EQ(c.top, CellAt(console_, 4, 14).ch);
    EXPECT_EQ(c.top_right, CellAt(console_, 4, 15).ch);
    for (int row = 5; row <= 7; ++row) {
      EXPECT_EQ(c.side, CellAt(console_, row, 9).ch);
      EXPECT_EQ("     ", TextAt(console_, row, 10, 5));
      EXPECT_EQ(c.side, CellAt(console_, row, 15).ch);
    }
    EXPECT_EQ(c.bottom_left, CellAt(console_, 8, 9).ch);
    EXPECT_EQ(c.bottom, CellAt(console_, 8, 12).ch);
    EXPECT_EQ(c.bottom_right, CellAt(console_, 8, 15).ch);
  }
}

TEST_F(WindowTest, StyleZeroBlanksTheFrameCellsAndNothingElse) {
  DrawWindow(console_, 10, 5, 14, 7, "", 0, 0, 7, 1, 0);
  for (int row = 3; row <= 9; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    const bool inside = row >= 4 && row <= 8;
    // Column 8 and column 16 keep their 'x'; between them lie two blank frame cells and five blank
    // interior cells.
    EXPECT_EQ(inside ? "x       x" : "xxxxxxxxx", TextAt(console_, row, 8, 9));
    if (inside) {
      EXPECT_EQ(0x17, CellAt(console_, row, 9).attr);
    }
  }
}

TEST_F(WindowTest, TitleShowsOnlyWhenItsLengthPlusTwoIsBelowTheWidth) {
  // Interior columns 11..20: W = 10.
  struct Case {
    std::string title;
    std::string top_line;
  };
  // With W = 10 a title of 7 gives 7 + 2 = 9 and shows; one of 8 gives 10, which is not below 10,
  // and the border stays whole.
  const Case kCases[] = {
      {"1234567", "\xC9[1234567]\xCD\xBB"},  // W - 3 shows, right after the corner
      {"12345678", "\xC9" + std::string(10, '\xCD') + "\xBB"},  // W - 2 is left out
      {"123456789012", "\xC9" + std::string(10, '\xCD') + "\xBB"},
      {"", "\xC9" + std::string(10, '\xCD') + "\xBB"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("title \"" + c.title + "\"");
    DrawWindow(console_, 11, 5, 20, 6, c.title, 2, 0, 7, 1, 0);
    EXPECT_EQ(c.top_line, TextAt(console_, 4, 10, 12));
  }
}

TEST_F(WindowTest, AttributeCarriesTheBlinkBitAndMasksTheBackground) {
  DrawWindow(console_, 10, 5, 12, 5, "", 1, 0, 16 + 14, 12, 0);
  // Foreground 30 is 16 + 14: the 16 becomes the blink bit 0x80 and 14 stays as 0x0E. Background
  // 12 AND 7 is 4, which adds 0x40, and the sum is 0xCE.
  EXPECT_EQ(0xCE, CellAt(console_, 4, 9).attr);  // blink, background 4, foreground 14
  EXPECT_EQ(0xCE, CellAt(console_, 5, 11).attr);
  EXPECT_EQ(0xCE, CellAt(console_, 6, 13).attr);
}

TEST_F(WindowTest, ShadowFallsTwoColumnsLeftAndOneRowBelow) {
  // Interior columns 10..14, rows 5..7; frame columns 9..15, rows 4..8.
  DrawWindow(console_, 10, 5, 14, 7, "", 2, 2, 16 + 11, 1, 0);
  for (int row = 3; row <= 10; ++row) {
    for (int col = 6; col <= 16; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
      const Cell& cell = CellAt(console_, row, col);
      const bool frame = row >= 4 && row <= 8 && col >= 9 && col <= 15;
      // The shadow is the frame moved two columns left and one row down, less the part the frame
      // itself covers. That leaves columns 7 and 8 beside rows 5 to 8, and columns 7 to 13 under
      // the frame.
      const bool shadow =
          (row >= 5 && row <= 8 && (col == 7 || col == 8)) || (row == 9 && col >= 7 && col <= 13);
      if (frame) {
        EXPECT_EQ(0x9B, cell.attr);
      } else if (shadow) {
        EXPECT_EQ(Cell({' ', 0x0B}), cell);  // blank, foreground AND 15 on black
      } else {
        EXPECT_EQ(Cell({'x', 0x07}), cell);
      }
    }
  }
}

TEST(ExplodeStepsTest, GrowsFromTheCentreToTheFullWindow) {
  // 71 x 19: the sides take 12 steps of 3 columns, the top and bottom 9 steps of 1 row.
  const WindowRect full{5, 2, 75, 20};
  const std::vector<WindowRect> steps = ExplodeSteps(full);
  ASSERT_EQ(12u, steps.size());
  // Step i, from 0, reaches 3 * (i + 1) columns and i + 1 rows from the centre at column 40, row
  // 11, but not past the full window. Step 10 gives 40 - 33 = 7 and 40 + 33 = 73; step 11 would
  // give 4 and 76 and is held at 5 and 75.
  EXPECT_EQ(WindowRect({37, 10, 43, 12}), steps.front());
  EXPECT_EQ(WindowRect({7, 2, 73, 20}), steps[10]);
  EXPECT_EQ(3, steps[7].top);
  EXPECT_EQ(full, steps.back());
  // The rows are done at step 8, where 11 - 9 = 2, and then wait at full height while the columns
  // go on growing.
  for (size_t i = 8; i < steps.size(); ++i) EXPECT_EQ(2, steps[i].top) << "step " << i;

  // A window too small to grow still gives one step, the window itself, so the last step can be
  // relied on to be the full one.
  EXPECT_EQ(std::vector<WindowRect>{WindowRect({7, 7, 7, 7})}, ExplodeSteps({7, 7, 7, 7}));
  EXPECT_EQ(std::vector<WindowRect>{WindowRect({7, 7, 8, 8})}, ExplodeSteps({7, 7, 8, 8}));
}

TEST_F(WindowTest, ExplodingDrawsEveryStepAndEndsLikeTheFullWindow) {
  struct Case {
    const char* name;
    WindowRect rect;
    size_t frames;
  };
  const Case kCases[] = {{"71 x 19", {5, 2, 75, 20}, 12}, {"1 x 1", {40, 12, 40, 12}, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CountingDisplay plain_display;
    Console plain(plain_display);
    DrawWindow(plain, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, "T", 2, 0, 7, 1, 0);

    CountingDisplay exploded_display;
    Console exploded(exploded_display);
    DrawWindow(exploded, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, "T", 2, 1, 7, 1, 0);
    // Equal grids mean that the smaller frames drawn on the way, title included, leave no trace
    // under the last one.
    EXPECT_EQ(plain.cells(), exploded.cells());

    // Every cell of every frame drawn is one cell write.
    const std::vector<WindowRect> steps = ExplodeSteps(c.rect);
    ASSERT_EQ(c.frames, steps.size());
    int cells = 0;
    // The interior is right - left + 1 columns wide and the frame adds two, hence the + 3; a 1 x 1
    // window costs 3 * 3 = 9 writes.
    for (const WindowRect& s : steps) cells += (s.right - s.left + 3) * (s.bottom - s.top + 3);
    EXPECT_EQ(cells, exploded_display.changes);
  }
}

TEST_F(WindowTest, LeavesCursorAndColoursAlone) {
  // The position and colours differ from those the window is drawn with, so a drawing that went
  // through the cursor or the current colours would show.
  console_.Locate(3, 7);
  console_.SetColours(14, 9);
  DrawWindow(console_, 10, 5, 14, 7, "Hi", 1, 3, 7, 1, 0);
  EXPECT_EQ(3, console_.cursor_row());
  EXPECT_EQ(7, console_.cursor_col());
  EXPECT_EQ(Console::Attribute(14, 9), console_.attr());
}

// The screen as the operator sees it: each row's 80 characters, then the row's attributes
// as two hexadecimal digits per cell.
std::string ScreenDump(const Console& console) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) {
    // The characters go in as single PC code bytes, not as UTF-8, so each row adds exactly 80
    // bytes and a line end.
    dump += TextAt(console, row, 1, kScreenCols) + "\n";
    for (int col = 1; col <= kScreenCols; ++col) {
      const uint8_t attr = CellAt(console, row, col).attr;
      // The high digit holds blink and background, the low one the foreground: 0x1E becomes "1E".
      dump += kHex[attr >> 4];
      dump += kHex[attr & 15];
    }
    dump += "\n";
  }
  return dump;
}

TEST(StatusScreenTest, MatchesTheGoldenScreen) {
  CountingDisplay display;
  Console console(display);
  console.Clear();
  ShowStatusScreen(console);
  EXPECT_TRUE(MatchesGolden("screen/status_screen.txt", ScreenDump(console)));
  EXPECT_EQ(Console::Attribute(14, 9), console.attr());
}

// The fields the passes write fill blank cells only, so no label is ever written over; the
// status line of row 15 from column 25 is the one place meant to change its text.
TEST(StatusScreenTest, FieldsLeaveEveryLabelWhole) {
  CountingDisplay display;
  Console console(display);
  console.Clear();
  ShowStatusScreen(console);
  // This has to be a copy: a reference would follow the writes below, and the comparison would
  // then hold whatever they did.
  const CellGrid before = console.cells();
  for (const Stage stage : {Stage::kScanning, Stage::kReading, Stage::kWriting}) {
    ShowStage(console, stage);
    // Seven digits with a blank on either side take nine columns, a wide case for the space beside
    // the labels.
    ShowLineCount(console, stage, 1234567);
  }
  console.PrintAt(7, 33, 13, 9, std::string(40, 'C'));  // the configuration file's name
  for (int row = 9; row <= 11; ++row) console.PrintAt(row, 31, 14, 9, std::string(40, 'F'));
  // From column 31, 45 characters reach column 75.
  console.PrintAt(12, 31, 14, 9, std::string(45, 'H'));
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (row == 15 && col >= 25) continue;
      const Cell& was = before[row - 1][col - 1];
      // Blank cells are free for the fields to fill, so just the cells that held a character are
      // compared.
      if (was.ch == ' ') continue;
      EXPECT_EQ(was.ch, CellAt(console, row, col).ch) << "row " << row << " column " << col;
    }
  }
}

TEST(StatusFieldsTest, StageMarkersAndLineCounts) {
  CountingDisplay display;
  Console console(display);
  console.Clear();
  ShowStatusScreen(console);
  // Reads the marker column from top to bottom: scanning on row 18, reading on row 19, writing on
  // row 20.
  auto markers = [&] {
    return TextAt(console, 18, 27, 1) + TextAt(console, 19, 27, 1) + TextAt(console, 20, 27, 1);
  };
  const int changes = display.changes;
  ShowStage(console, Stage::kScanning);
  EXPECT_EQ(changes + 1, display.changes);  // the three rows in one change
  EXPECT_EQ("\xFE  ", markers());
  // No clearing call comes between the stages, so ShowStage must blank the old marker as well as
  // set the new one.
  ShowStage(console, Stage::kWriting);
  EXPECT_EQ("  \xFE", markers());
  ShowStage(console, Stage::kReading);
  EXPECT_EQ(" \xFE ", markers());
  EXPECT_EQ(0x1E, CellAt(console, 19, 27).attr);
  ClearStageMarker(console, Stage::kReading);
  EXPECT_EQ("   ", markers());

  ShowLineCount(console, Stage::kReading, 251);
  ShowLineCount(console, Stage::kWriting, 12345);
  // The reading count stands on row 18, although the reading marker is on row 19; the two do not
  // share a row.
  EXPECT_EQ(" 251 ", TextAt(console, 18, 65, 5));
  EXPECT_EQ(" 12345 ", TextAt(console, 20, 65, 7));
  EXPECT_EQ(0x1E, CellAt(console, 20, 66).attr);
  // The 'z' replaces the count's trailing blank in column 71. It must survive, because
  // ClearLineCount blanks columns 65 to 70 and no more.
  console.PutCell(20, 71, 'z', 0x1E);
  ClearLineCount(console, Stage::kWriting, 12345);  // " 12345": six columns
  EXPECT_EQ("      z", TextAt(console, 20, 65, 7));
  ClearLineCount(console, Stage::kReading, 251);
  EXPECT_EQ("     ", TextAt(console, 18, 65, 5));
  EXPECT_EQ(Console::Attribute(14, 9), console.attr());
}

}  // namespace

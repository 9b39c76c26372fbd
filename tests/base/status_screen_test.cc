/*
 * Checks window drawing cell by cell, then the finished status screen and the fields written into
 * it. The window tests draw over a console filled with a marker character, so a write outside the
 * expected area shows up as a lost 'x'. The explosion tests first fix the list of rectangles, then
 * use that list to work out how many cell writes a drawing must make. The status tests start from
 * a cleared console and call ShowStatusScreen before reading labels or writing fields. Rows and
 * columns count from 1 throughout.
 */
#include "base/status_screen.h"

#include <gtest/gtest.h>

#include "support/displays.h"

namespace {

// A console whose every cell holds 'x' in 7 on 0, so untouched cells stand out.
class WindowTest : public testing::Test {
 protected:
  // Filling the screen goes through PutCell and is counted by the display, so the counter is set
  // back to zero afterwards.
  WindowTest() {
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenCols; ++c) console_.PutCell(r, c, 'x', 0x07);
    display_.changes = 0;
  }
  // The display must be declared before the console: members are built in this order, and the
  // console is constructed on the display.
  CountingDisplay display_;
  Console console_{display_};
};

TEST_F(WindowTest, BorderCharactersOfEachStyle) {
  struct Case {
    int style;
    uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
  };
  // Style 9 must look like style 4, as any value above 3 falls into the same case, and 258 must
  // look like 2.
  const Case kCases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' ', ' '},       {1, 218, 196, 191, 179, 192, 196, 217},
      {2, 201, 205, 187, 186, 200, 205, 188},       {3, 214, 196, 183, 186, 211, 196, 189},
      {4, 213, 205, 184, 179, 212, 205, 190},       {9, 213, 205, 184, 179, 212, 205, 190},
      {256 + 2, 201, 205, 187, 186, 200, 205, 188},  // only the low byte counts
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    // Interior columns 10..14 and rows 5..7 put the frame on columns 9 and 15 and rows 4 and 8.
    // Each case draws over the previous one in the same place, so all frame and interior cells
    // must be rewritten.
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
  // The text read covers columns 8..16: one untouched 'x' on either side of the seven window
  // columns 9..15. Rows 3 and 9 lie just outside the frame and must keep all nine.
  for (int row = 3; row <= 9; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    const bool inside = row >= 4 && row <= 8;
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
  const Case kCases[] = {
      {"1234567", "\xC9[1234567]\xCD\xBB"},  // W - 3 shows, right after the corner
      {"12345678", "\xC9" + std::string(10, '\xCD') + "\xBB"},  // W - 2 is left out
      {"123456789012", "\xC9" + std::string(10, '\xCD') + "\xBB"},
      {"", "\xC9" + std::string(10, '\xCD') + "\xBB"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("title \"" + c.title + "\"");
    // Twelve cells from column 10 take in both corners. With seven characters, "[1234567]" fills
    // nine of the ten cells between them and one line character remains; an empty title gives an
    // unbroken line, not empty brackets.
    DrawWindow(console_, 11, 5, 20, 6, c.title, 2, 0, 7, 1, 0);
    EXPECT_EQ(c.top_line, TextAt(console_, 4, 10, 12));
  }
}

TEST_F(WindowTest, AttributeCarriesTheBlinkBitAndMasksTheBackground) {
  // Background 12 keeps its low three bits, 4, and foreground 30 is 14 plus the blink bit: 0x80 +
  // 4 * 16 + 14 = 0xCE.
  DrawWindow(console_, 10, 5, 12, 5, "", 1, 0, 16 + 14, 12, 0);
  EXPECT_EQ(0xCE, CellAt(console_, 4, 9).attr);  // blink, background 4, foreground 14
  EXPECT_EQ(0xCE, CellAt(console_, 5, 11).attr);
  EXPECT_EQ(0xCE, CellAt(console_, 6, 13).attr);
}

TEST_F(WindowTest, ShadowFallsTwoColumnsLeftAndOneRowBelow) {
  // Interior columns 10..14, rows 5..7; frame columns 9..15, rows 4..8.
  DrawWindow(console_, 10, 5, 14, 7, "", 2, 2, 16 + 11, 1, 0);
  // The scan reaches one cell beyond window and shadow on each side, so a shadow drawn too wide or
  // too low is caught.
  for (int row = 3; row <= 10; ++row) {
    for (int col = 6; col <= 16; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
      const Cell& cell = CellAt(console_, row, col);
      const bool frame = row >= 4 && row <= 8 && col >= 9 && col <= 15;
      // The shadow is the frame's rectangle moved to columns 7..13 and rows 5..9. The window
      // covers most of it, leaving two columns at the left and one row at the bottom.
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
  // The centre is column 40, row 11, and the first step already reaches 3 columns and 1 row out
  // from it.
  EXPECT_EQ(WindowRect({37, 10, 43, 12}), steps.front());
  // Eleven steps of 3 put the left side at 40 - 33 = 7. The twelfth would reach 4 and is held at
  // the target's 5.
  EXPECT_EQ(WindowRect({7, 2, 73, 20}), steps[10]);
  // Rows arrive earlier than columns: the top is 11 - 8 = 3 at index 7 and 2 at index 8, then
  // stays there while the sides go on growing.
  EXPECT_EQ(3, steps[7].top);
  EXPECT_EQ(full, steps.back());
  for (size_t i = 8; i < steps.size(); ++i) EXPECT_EQ(2, steps[i].top) << "step " << i;

  // Windows too small to grow still give one step, the full window, so something is always drawn.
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
    // Both consoles are new for each case, so neither the cells nor the change count carry over
    // from the case before.
    CountingDisplay plain_display;
    Console plain(plain_display);
    DrawWindow(plain, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, "T", 2, 0, 7, 1, 0);

    CountingDisplay exploded_display;
    Console exploded(exploded_display);
    DrawWindow(exploded, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, "T", 2, 1, 7, 1, 0);
    // The smaller steps must leave no trace: frame pieces and titles drawn on the way out are all
    // overwritten by the last step.
    EXPECT_EQ(plain.cells(), exploded.cells());

    // Every cell of every frame drawn is one cell write.
    const std::vector<WindowRect> steps = ExplodeSteps(c.rect);
    ASSERT_EQ(c.frames, steps.size());
    int cells = 0;
    // The + 3 turns inclusive interior bounds into a size with the frame: the 1 x 1 window takes 3
    // * 3 = 9 writes. Title characters replace frame characters and add no writes of their own.
    for (const WindowRect& s : steps) cells += (s.right - s.left + 3) * (s.bottom - s.top + 3);
    EXPECT_EQ(cells, exploded_display.changes);
  }
}

TEST_F(WindowTest, LeavesCursorAndColoursAlone) {
  console_.Locate(3, 7);
  console_.SetColours(14, 9);
  // Mode 3 explodes and adds a shadow, so both extra drawing paths are held to the rule as well.
  DrawWindow(console_, 10, 5, 14, 7, "Hi", 1, 3, 7, 1, 0);
  EXPECT_EQ(3, console_.cursor_row());
  EXPECT_EQ(7, console_.cursor_col());
  EXPECT_EQ(Console::Attribute(14, 9), console_.attr());
}

TEST(StatusScreenTest, DrawsTheFrameAndEveryLabel) {
  CountingDisplay display;
  Console console(display);
  console.Clear();
  ShowStatusScreen(console);

  struct Label {
    int row, col;
    uint8_t attr;
    std::string text;
  };
  // The separators start in column 4 and end in column 76, replacing the frame's side characters
  // there with joining pieces.
  const std::string separator = "\xC7" + std::string(71, '\xC4') + "\xB6";
  const Label kLabels[] = {
      {1, 4, 0x17, "\xD6" + std::string(71, '\xC4') + "\xB7"},
      {21, 4, 0x17, "\xD3" + std::string(71, '\xC4') + "\xBD"},
      {2, 32, 0x1F, "V.O.R.L.A. v: 3.60"},
      {6, 4, 0x17, separator},
      {8, 4, 0x17, separator},
      {14, 4, 0x17, separator},
      {16, 4, 0x17, separator},
      {7, 5, 0x17, "Configuration file in use :"},
      {9, 18, 0x17, "Processing : "},
      {10, 18, 0x17, "File spec  : "},
      {11, 18, 0x17, "Description: "},
      {12, 18, 0x17, "Dir Header : "},
      {15, 7, 0x17, "Other Processes :"},
      {15, 25, 0x1E, "Initialising WorkSpace...."},
      {18, 14, 0x1E, "Scanning :"},
      {19, 15, 0x1E, "Reading : "},
      {20, 15, 0x1E, "Writing : "},
      {18, 50, 0x1E, "Reading Line #:"},
      {20, 50, 0x1E, "Writing Line #:"},
  };
  for (const Label& label : kLabels) {
    SCOPED_TRACE(testing::Message() << "row " << label.row << " column " << label.col);
    const int length = static_cast<int>(label.text.size());
    EXPECT_EQ(label.text, TextAt(console, label.row, label.col, length));
    // The colour is checked on every cell of the label, blanks included, since a blank in the
    // wrong background would still match as text.
    for (int col = label.col; col < label.col + length; ++col)
      EXPECT_EQ(label.attr, CellAt(console, label.row, col).attr) << "column " << col;
  }
  // The subtitle: 35 characters in white on blue, blue blanks around it.
  EXPECT_EQ(' ', CellAt(console, 3, 23).ch);
  // Columns 24..58 are the 35 characters. Only the two ends and the blanks beside them are tested,
  // so the wording may change but not the length or position.
  EXPECT_NE(' ', CellAt(console, 3, 24).ch);
  EXPECT_NE(' ', CellAt(console, 3, 58).ch);
  EXPECT_EQ(' ', CellAt(console, 3, 59).ch);
  EXPECT_EQ(0x1F, CellAt(console, 3, 40).attr);
  // Interior blanks are blue, outside the frame the cleared screen stays.
  EXPECT_EQ(Cell({' ', 0x17}), CellAt(console, 4, 5));
  EXPECT_EQ(Cell({' ', 0x07}), CellAt(console, 10, 3));
  EXPECT_EQ(Cell({' ', 0x07}), CellAt(console, 22, 40));
  EXPECT_EQ(Console::Attribute(14, 9), console.attr());
}

TEST(StatusFieldsTest, StageMarkersAndLineCounts) {
  CountingDisplay display;
  Console console(display);
  console.Clear();
  ShowStatusScreen(console);
  // Reads the marker column from top to bottom as one string: scanning, reading, writing.
  auto markers = [&] {
    return TextAt(console, 18, 27, 1) + TextAt(console, 19, 27, 1) + TextAt(console, 20, 27, 1);
  };
  ShowStage(console, Stage::kScanning);
  EXPECT_EQ("\xFE  ", markers());
  // No marker is cleared between these calls; ShowStage itself must blank the stage shown before,
  // whichever row it was on.
  ShowStage(console, Stage::kWriting);
  EXPECT_EQ("  \xFE", markers());
  ShowStage(console, Stage::kReading);
  EXPECT_EQ(" \xFE ", markers());
  EXPECT_EQ(0x1E, CellAt(console, 19, 27).attr);
  ClearStageMarker(console, Stage::kReading);
  EXPECT_EQ("   ", markers());

  // The reading count appears on row 18, not on the reading stage's own row 19; only the writing
  // count uses row 20.
  ShowLineCount(console, Stage::kReading, 251);
  ShowLineCount(console, Stage::kWriting, 12345);
  EXPECT_EQ(" 251 ", TextAt(console, 18, 65, 5));
  EXPECT_EQ(" 12345 ", TextAt(console, 20, 65, 7));
  EXPECT_EQ(0x1E, CellAt(console, 20, 66).attr);
  // The count's text filled columns 65..71 with its trailing blank. The 'z' replaces that blank,
  // and must survive because clearing stops at column 70.
  console.PutCell(20, 71, 'z', 0x1E);
  ClearLineCount(console, Stage::kWriting, 12345);  // " 12345": six columns
  EXPECT_EQ("      z", TextAt(console, 20, 65, 7));
  ClearLineCount(console, Stage::kReading, 251);
  EXPECT_EQ("     ", TextAt(console, 18, 65, 5));
  // The field writes change the current colours, so they must end at 14 on 9 again after the last
  // clear.
  EXPECT_EQ(Console::Attribute(14, 9), console.attr());
}

}  // namespace

/*
 * Renders console frames into strings and checks them, either byte for byte or by feeding them to
 * a VtScreen and comparing it with the console. The renderer remembers what it last sent, so a
 * test first renders a full frame and then looks at what the next one adds. Frame carries the
 * changes, Resize forces a full redraw, and Leave hands the terminal back. Colour and mono modes
 * are checked against tables of expected sequences.
 */
#include "screen/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/status_screen.h"
#include "support/displays.h"
#include "support/vt_screen.h"

namespace {

// A console whose frames are rendered into a string.
struct RenderFixture {
  explicit RenderFixture(ColourMode mode, int rows = 25, int cols = 80)
      : renderer(mode, rows, cols) {}
  std::string Render(bool cursor_visible = false) {
    std::string out;
    renderer.Frame(console.cells(), console.cursor_row(), console.cursor_col(), cursor_visible,
                   out);
    return out;
  }
  // Declared ahead of console, which is built from it.
  SilentDisplay silent;
  Console console{silent};
  TerminalRenderer renderer;
};

TEST(TerminalRendererTest, SendsOnlyTheChangedCellsInTheirColours) {
  struct Case {
    int fg, bg;
    const char* sgr;  // expected sequence; empty when the colours are the terminal's own
  };
  // PC colours keep blue in bit 0 and red in bit 2, the terminal's the other way round, so those
  // bits swap. Background 9 AND 7 is 1, blue, and is sent as 44; foreground 14 is bright 6, sent
  // as 93. Adding 16 to the foreground puts the blink code 5 in front.
  const Case kCases[] = {
      {7, 9, "\x1b[0;37;44m"},
      {14, 9, "\x1b[0;93;44m"},
      {15, 1, "\x1b[0;97;44m"},
      {6, 0, "\x1b[0;33;40m"},
      {4, 2, "\x1b[0;31;42m"},
      {3, 5, "\x1b[0;36;45m"},
      {13, 6, "\x1b[0;95;43m"},
      {0, 7, "\x1b[0;30;47m"},
      {16 + 14, 4, "\x1b[0;5;93;41m"},
      {9, 11, "\x1b[0;94;46m"},
      {7, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fg << " on " << c.bg);
    RenderFixture f(ColourMode::kColour);
    // The first frame draws the whole screen and is dropped, so the next holds the changes alone.
    f.Render();
    f.console.PrintAt(2, 3, c.fg, c.bg, "A\xDB");
    // Neighbouring cells in the same colours share one cursor move and one colour sequence.
    EXPECT_EQ(std::string("\x1b[?25l\x1b[2;3H") + c.sgr + "A\u2588", f.Render());
    EXPECT_EQ("", f.Render());  // nothing changed, nothing sent
    f.console.PutCell(2, 4, 0xDB, Console::Attribute(c.fg, c.bg));
    EXPECT_EQ("", f.Render());  // the same cell written again
  }
}

TEST(TerminalRendererTest, FramesKeepTheTerminalEqualToTheConsole) {
  RenderFixture f(ColourMode::kColour);
  VtScreen vt(25, 80);
  f.console.Clear();
  vt.Feed(f.Render());
  ShowStatusScreen(f.console);
  vt.Feed(f.Render());
  ExpectShows(f.console, vt);
  EXPECT_FALSE(vt.wrap);

  // The run's field writes, a message at the bottom scrolling the console, a stage marker.
  f.console.PrintAt(9, 31, 14, 9, "MAIN BOARD    ");
  ShowStage(f.console, Stage::kWriting);
  ShowLineCount(f.console, Stage::kWriting, 4711);
  vt.Feed(f.Render());
  ExpectShows(f.console, vt);
  f.console.Locate(25, 70);
  f.console.Message("File Not found");
  vt.Feed(f.Render(true));
  ExpectShows(f.console, vt);
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_EQ(f.console.cursor_row(), vt.row);
  EXPECT_EQ(f.console.cursor_col(), vt.col);

  std::string out;
  f.renderer.Leave(2, out);
  vt.Feed(out);
  EXPECT_EQ(2, vt.row);
  EXPECT_EQ(1, vt.col);
  EXPECT_TRUE(vt.wrap);
  EXPECT_EQ("0", vt.current);
  // The message scrolled the console's grid, yet the terminal itself did not scroll: the moved
  // rows were sent as changed cells.
  EXPECT_EQ(0, vt.scrolls);
}

TEST(TerminalRendererTest, SmallTerminalShowsWhatFits) {
  struct Case {
    int rows, cols;
  };
  const Case kCases[] = {{10, 40}, {25, 79}, {24, 80}, {1, 1}, {40, 132}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
    RenderFixture f(ColourMode::kColour, c.rows, c.cols);
    VtScreen vt(c.rows, c.cols);
    f.console.Clear();
    ShowStatusScreen(f.console);
    f.console.Locate(20, 70);
    vt.Feed(f.Render(true));  // the cursor lies outside a small terminal: not shown
    ExpectShows(f.console, vt);
    // The cursor stands at row 20, column 70, so it shows at 25 x 79 and 24 x 80, but not at 10 x
    // 40.
    EXPECT_EQ(c.rows >= 20 && c.cols >= 70, vt.cursor_visible);
    std::string out;
    f.renderer.Leave(26, out);
    vt.Feed(out);
    // The streamed front() is evaluated just when the check fails, so an empty list is not read.
    EXPECT_TRUE(vt.faults.empty()) << vt.faults.front();
    // Row 26 exists on the 40-row terminal alone; the others must scroll one line to get a free
    // one.
    EXPECT_EQ(c.rows <= 25 ? 1 : 0, vt.scrolls);
  }
}

TEST(TerminalRendererTest, ResizeRedrawsEverything) {
  RenderFixture f(ColourMode::kColour, 10, 40);
  ShowStatusScreen(f.console);
  f.Render();
  f.renderer.Resize(25, 80);
  VtScreen vt(25, 80);
  // The new VtScreen is blank, so a frame that sent just the differences from the 10 x 40 one
  // would leave holes.
  vt.Feed(f.Render());
  ExpectShows(f.console, vt);
}

TEST(TerminalRendererTest, MonoShowsNormalBrightAndReverseOnly) {
  struct Case {
    int fg, bg;
    const char* sgr;
  };
  // Blink and hue are dropped: 31 on 1 is just bright. A blue background shows as normal, while
  // black on 3 is reversed to stay distinct from plain text.
  const Case kCases[] = {{7, 9, ""},          {14, 9, "\x1b[0;1m"},   {16 + 15, 1, "\x1b[0;1m"},
                         {0, 7, "\x1b[0;7m"}, {15, 7, "\x1b[0;1;7m"}, {0, 3, "\x1b[0;7m"},
                         {2, 0, ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fg << " on " << c.bg);
    RenderFixture f(ColourMode::kMono);
    f.Render();
    f.console.PrintAt(2, 3, c.fg, c.bg, "A");
    EXPECT_EQ(std::string("\x1b[?25l\x1b[2;3H") + c.sgr + "A", f.Render());
  }
  RenderFixture f(ColourMode::kMono);
  ShowStatusScreen(f.console);
  const std::string out = f.Render();
  // Cuts out each colour sequence up to its 'm', so a stray colour code anywhere on the full
  // screen is caught.
  for (size_t at = out.find("\x1b[0"); at != std::string::npos; at = out.find("\x1b[0", at + 1)) {
    const std::string sgr = out.substr(at, out.find('m', at) - at + 1);
    EXPECT_TRUE(sgr == "\x1b[0m" || sgr == "\x1b[0;1m" || sgr == "\x1b[0;7m" ||
                sgr == "\x1b[0;1;7m")
        << sgr.substr(1);
  }
}

}  // namespace

/*
 * Checks what the console sends to a terminal by replaying the bytes. Output from the renderer,
 * collected in a string, or from a display, collected through a pipe, is fed to a small terminal
 * model whose cells and modes are then compared with the Console's own. The model keeps its state
 * between feeds, so it has to receive the output in order and without gaps. The tests go from
 * glyphs and single frames to throttling, and then to signals, which need a forked child because
 * they end or stop the process. The last test covers output that is not a terminal.
 */
#include "run/console_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/status_screen.h"
#include "support/counting_display.h"

namespace {

// A small VT terminal: cursor moves, clears, colours, cursor and wrap modes, UTF-8 glyphs.
// Whatever it does not know, and any wrap or scroll, is noted as a fault.
struct VtScreen {
  // The sizes are stored first and the grids are then built from them, with every cell a blank in
  // the terminal's own colours.
  VtScreen(int rows_in, int cols_in)
      : rows(rows_in),
        cols(cols_in),
        glyph(rows, std::vector<std::string>(cols, " ")),
        sgr(rows, std::vector<std::string>(cols, "0")) {}

  // Each call must hold whole sequences and whole glyphs, since nothing is carried over to the
  // next one. A sequence cut short is noted as a fault and ends the call.
  void Feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          faults.push_back("bare ESC");
          return;
        }
        // The parameters run up to the final byte, the first one from 0x40 to 0x7e. In ESC [ 2 ; 3
        // H with i at 0, j stops at 5 and the parameters are the three characters from index 2.
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        if (j >= bytes.size()) {
          faults.push_back("unfinished sequence");
          return;
        }
        Control(std::string(bytes.substr(i + 2, j - i - 2)), bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        col = 1;
        ++i;
      } else if (b == '\n') {
        // A line feed keeps the column. On the last row the cursor stays and only the scroll is
        // counted; the cells are not moved up, so tests look at the count.
        if (++row > rows) {
          row = rows;
          ++scrolls;
        }
        ++i;
      } else if (b < 0x20) {
        faults.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        // The lead byte gives the length of a UTF-8 glyph: the full block U+2588 starts with 0xE2,
        // which is below 0xF0, so three bytes are taken as one cell.
        const size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        Put(std::string(bytes.substr(i, len)));
        i += len;
      }
    }
  }

  void Control(const std::string& params, char final) {
    if (final == 'H') {
      // Without a semicolon the column is 1, and without parameters the move goes to row 1, column
      // 1.
      const size_t semi = params.find(';');
      row = params.empty() ? 1 : std::atoi(params.substr(0, semi).c_str());
      col = semi == std::string::npos ? 1 : std::atoi(params.substr(semi + 1).c_str());
      if (row < 1 || row > rows || col < 1 || col > cols)
        faults.push_back("move outside the terminal to " + params);
      // The fault is already noted; clamping keeps the later writes into the grids within their
      // bounds.
      row = std::clamp(row, 1, rows);
      col = std::clamp(col, 1, cols);
    } else if (final == 'J' && params == "2") {
      // A clear paints the blanks in the current colours and leaves the cursor where it is.
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) glyph[r][c] = " ", sgr[r][c] = current;
    } else if (final == 'm') {
      // The colour is kept as its parameter text, so comparisons depend on the spelling: a reset
      // matches only when it is sent as 0.
      current = params;
    } else if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_visible = final == 'h';
    } else if (params == "?7" && (final == 'h' || final == 'l')) {
      wrap = final == 'h';
    } else {
      faults.push_back("unknown sequence " + params + final);
    }
  }

  void Put(const std::string& g) {
    // With wrapping on, a glyph in the last column leaves col at cols + 1, and only the next glyph
    // is a fault. With wrapping off, col stays on the last column.
    if (col > cols) {
      faults.push_back("wrapped");
      return;
    }
    glyph[row - 1][col - 1] = g;
    sgr[row - 1][col - 1] = current;
    if (col < cols || wrap) ++col;
  }

  // The sizes must stay declared before the grids: members are initialised in this order, and the
  // constructor sizes the grids from them.
  int rows, cols;
  std::vector<std::vector<std::string>> glyph, sgr;
  // Cursor positions count from 1 as in the terminal's sequences, while the grids count from 0.
  int row = 1, col = 1;
  bool wrap = true, cursor_visible = true;
  std::string current = "0";
  int scrolls = 0;
  std::vector<std::string> faults;
};

// The terminal colours the PC's colours are shown in, by PC number.
const char* const kAnsiOfPc[8] = {"0", "4", "2", "6", "1", "5", "3", "7"};

// Builds the expected colour text from a PC attribute: bits 0 to 2 are the foreground, bit 3 makes
// it bright, bits 4 to 6 are the background and bit 7 blinks. For 0x1E the foreground 14 gives 93
// and the background 1 gives 44, so the result is 0;93;44. Grey on black, 0x07, stands for the
// terminal's own colours.
std::string ColourSgr(uint8_t attr) {
  if (attr == 0x07) return "0";
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  return std::string("0;") + (attr & 0x80 ? "5;" : "") + (fg & 8 ? "9" : "3") + kAnsiOfPc[fg & 7] +
         ";4" + kAnsiOfPc[bg];
}

// The console's visible cells as the terminal must show them.
void ExpectShows(const Console& console, const VtScreen& vt) {
  // The message is built only on failure, so front is not called on an empty list.
  EXPECT_TRUE(vt.faults.empty()) << vt.faults.front();
  // Only the area both sides have is compared: a small terminal shows a part, and a large one has
  // cells the console lacks.
  for (int r = 0; r < std::min(vt.rows, kScreenRows); ++r)
    for (int c = 0; c < std::min(vt.cols, kScreenCols); ++c) {
      const Cell& cell = console.cells()[r][c];
      // ASSERT ends the comparison at the first wrong cell instead of reporting hundreds. It
      // leaves only this function; the calling test goes on.
      ASSERT_EQ(std::string(Cp437Glyph(cell.ch)), vt.glyph[r][c])
          << "row " << r + 1 << " column " << c + 1;
      // Colours are compared for every code but 32. A NUL cell shows as a blank too, yet its
      // colour still has to match.
      if (cell.ch != ' ') {
        ASSERT_EQ(ColourSgr(cell.attr), vt.sgr[r][c]) << "row " << r + 1 << " column " << c + 1;
      }
    }
}

TEST(Cp437GlyphTest, ShowsThePcCharacters) {
  struct Case {
    int code;
    const char* glyph;
  };
  // Codes below 32 have pictures as well. Code 27 becomes an arrow, so an escape byte stored in a
  // cell is not sent to the terminal as a control.
  const Case kCases[] = {{0, " "},        {1, "\u263A"},   {27, "\u2190"},  {32, " "},
                         {'A', "A"},      {127, "\u2302"}, {128, "\u00C7"}, {176, "\u2591"},
                         {179, "\u2502"}, {201, "\u2554"}, {214, "\u2553"}, {225, "\u00DF"},
                         {254, "\u25A0"}, {255, "\u00A0"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    EXPECT_EQ(c.glyph, Cp437Glyph(static_cast<uint8_t>(c.code)));
  }
  // Apart from NUL, which shows as a blank, every code has a glyph of its own.
  std::vector<std::string> seen;
  // Starts at 1 because NUL shares the blank of code 32. Sorting brings equal glyphs next to each
  // other, where adjacent_find would see them.
  for (int code = 1; code < 256; ++code) seen.emplace_back(Cp437Glyph(static_cast<uint8_t>(code)));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));
  EXPECT_EQ("\u2554\u2550 \u2190x", Cp437ToUtf8("\xC9\xCD \x1bx"));
}

// A console whose frames are rendered into a string.
struct RenderFixture {
  explicit RenderFixture(ColourMode mode, int rows = 25, int cols = 80)
      : renderer(mode, rows, cols) {}
  // Each call returns only what changed since the one before, so a test that wants a difference
  // first calls it once to get the initial drawing out of the way.
  std::string Render(bool cursor_visible = false) {
    std::string out;
    renderer.Frame(console.cells(), console.cursor_row(), console.cursor_col(), cursor_visible,
                   out);
    return out;
  }
  SilentDisplay silent;
  // Declared after the display it is constructed with, so that the display exists first and is
  // destroyed last.
  Console console{silent};
  TerminalRenderer renderer;
};

TEST(TerminalRendererTest, SendsOnlyTheChangedCellsInTheirColours) {
  struct Case {
    int fg, bg;
    const char* sgr;  // expected sequence; empty when the colours are the terminal's own
  };
  // Only the low three bits of the background count, so 9 shows as 1, which is 44 in the
  // terminal's numbering. Adding 16 to the foreground makes it blink.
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
    f.Render();
    f.console.PrintAt(2, 3, c.fg, c.bg, "A\xDB");
    // Two neighbouring cells of one colour need a single move and a single colour sequence. Byte
    // 0xDB arrives as the full block.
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
  // Wrapping is off while drawing, so a glyph in the last column does not push the cursor onto the
  // next line.
  EXPECT_FALSE(vt.wrap);

  // The run's field writes, a message at the bottom scrolling the console, a stage marker.
  f.console.PrintAt(9, 31, 14, 9, "MAIN BOARD    ");
  ShowStage(f.console, Stage::kWriting);
  ShowLineCount(f.console, Stage::kWriting, 4711);
  vt.Feed(f.Render());
  ExpectShows(f.console, vt);
  // The message is written from the bottom row, so the console scrolls its own cells and the next
  // frame has to carry the moved text.
  f.console.Locate(25, 70);
  f.console.Message("File Not found");
  vt.Feed(f.Render(true));
  ExpectShows(f.console, vt);
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_EQ(f.console.cursor_row(), vt.row);
  EXPECT_EQ(f.console.cursor_col(), vt.col);

  std::string out;
  // Leaving for row 2 puts the cursor in its first column and gives wrapping, colours and the
  // cursor back.
  f.renderer.Leave(2, out);
  vt.Feed(out);
  EXPECT_EQ(2, vt.row);
  EXPECT_EQ(1, vt.col);
  EXPECT_TRUE(vt.wrap);
  EXPECT_EQ("0", vt.current);
  // The console did scroll above, but the terminal did not: the moved rows were sent as changed
  // cells.
  EXPECT_EQ(0, vt.scrolls);
}

TEST(TerminalRendererTest, SmallTerminalShowsWhatFits) {
  struct Case {
    int rows, cols;
  };
  // Two sizes cut off just the last column or the last row, 1 by 1 is the extreme, and the last
  // one is larger than the console.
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
    // The cursor at row 20, column 70 fits all sizes but 10 by 40 and 1 by 1.
    EXPECT_EQ(c.rows >= 20 && c.cols >= 70, vt.cursor_visible);
    std::string out;
    f.renderer.Leave(26, out);
    vt.Feed(out);
    EXPECT_TRUE(vt.faults.empty()) << vt.faults.front();
    // Row 26 lies below the console's 25 rows. A terminal of up to 25 rows has no such row and
    // must scroll once, while the one with 40 rows has room.
    EXPECT_EQ(c.rows <= 25 ? 1 : 0, vt.scrolls);
  }
}

TEST(TerminalRendererTest, ResizeRedrawsEverything) {
  RenderFixture f(ColourMode::kColour, 10, 40);
  ShowStatusScreen(f.console);
  f.Render();
  f.renderer.Resize(25, 80);
  // The model starts blank at the new size, so a frame with only the changes since the small one
  // would not match.
  VtScreen vt(25, 80);
  vt.Feed(f.Render());
  ExpectShows(f.console, vt);
}

TEST(TerminalRendererTest, MonoShowsNormalBrightAndReverseOnly) {
  struct Case {
    int fg, bg;
    const char* sgr;
  };
  // A bright foreground becomes bold, blinking is dropped, so 31 on 1 is plain bold, and black on
  // 7 or on 3 is shown reversed. Grey on blue needs no sequence, because without colour it is
  // normal text.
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
  // Walks through every colour sequence of a whole status screen. Each is cut out up to and
  // including its m, and the search goes on one byte further.
  for (size_t at = out.find("\x1b[0"); at != std::string::npos; at = out.find("\x1b[0", at + 1)) {
    const std::string sgr = out.substr(at, out.find('m', at) - at + 1);
    EXPECT_TRUE(sgr == "\x1b[0m" || sgr == "\x1b[0;1m" || sgr == "\x1b[0;7m" ||
                sgr == "\x1b[0;1;7m")
        << sgr.substr(1);
  }
}

// The read end of a pipe, drained without blocking.
struct Pipe {
  Pipe() {
    EXPECT_EQ(0, ::pipe(fds));
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  std::string Drain() {
    std::string all;
    char buffer[4096];
    // On an empty pipe the non-blocking read returns -1, which ends the loop just as the 0 at end
    // of file does. An empty result therefore means that nothing was sent.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
  }
  int fds[2];
};

TEST(TerminalDisplayTest, ThrottlesFramesAndDrawsTheLastAtFinish) {
  Pipe pipe;
  // The display gets its time from this variable, so frame intervals pass only when the test moves
  // it. It is captured by reference and declared first, so it outlives the display.
  std::chrono::steady_clock::time_point now{};
  TerminalOptions options;
  options.rows = 25;
  options.cols = 80;
  options.now = [&now] { return now; };
  options.signals = SignalHandling::kLeave;
  auto display = MakeTerminalDisplay(pipe.fds[1], options);
  Console console(*display);
  VtScreen vt(25, 80);

  console.Clear();  // the first change is drawn at once
  vt.Feed(pipe.Drain());
  DrawWindow(console, 5, 2, 75, 20, "", 3, 0, 7, 9, 0);
  EXPECT_EQ("", pipe.Drain());  // within one frame interval
  ShowStatusScreen(console);    // a complete screen is shown at once
  vt.Feed(pipe.Drain());
  ExpectShows(console, vt);
  // A thousand changes at a standing clock send nothing. One more change, exactly one interval
  // later, draws the latest state.
  for (int n = 1; n <= 1000; ++n) ShowLineCount(console, Stage::kReading, n);
  EXPECT_EQ("", pipe.Drain());
  now += kFrameInterval;
  ShowLineCount(console, Stage::kReading, 1001);
  vt.Feed(pipe.Drain());
  ExpectShows(console, vt);

  console.SetColours(7, 0);
  console.Clear();
  console.Message(" Thank you for using VORLA v:3.60 ");
  EXPECT_EQ("", pipe.Drain());
  // The clock has not moved since the last frame, so it is Finish that sends the waiting changes.
  console.Finish();
  vt.Feed(pipe.Drain());
  ExpectShows(console, vt);
  EXPECT_EQ(2, vt.row);  // below the goodbye line
  EXPECT_EQ(1, vt.col);
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_TRUE(vt.wrap);
  EXPECT_EQ("0", vt.current);
  // A second Finish must not send the restoring sequences again.
  console.Finish();
  EXPECT_EQ("", pipe.Drain());
}

TEST(TerminalDisplayTest, LeavesTheTerminalSaneWhenEndedWithoutFinish) {
  Pipe pipe;
  TerminalOptions options;
  options.rows = 30;
  options.cols = 80;
  options.signals = SignalHandling::kLeave;
  VtScreen vt(30, 80);
  {
    auto display = MakeTerminalDisplay(pipe.fds[1], options);
    Console console(*display);
    // Leaving this scope without Finish is the point of the test: the destructors have to give the
    // terminal back.
    ShowStatusScreen(console);
  }
  vt.Feed(pipe.Drain());
  EXPECT_TRUE(vt.faults.empty());
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_TRUE(vt.wrap);
  // The terminal has 30 rows, so the cursor can go just below the console's 25 without a scroll.
  EXPECT_EQ(26, vt.row);
}

TEST(TerminalDisplayTest, StopSignalsRestoreTheTerminalAndStillEndTheProcess) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(testing::Message() << "signal " << sig);
    Pipe pipe;
    // The signal is meant to end the process, so it is raised in a child, while the parent reads
    // what the child wrote.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TerminalOptions options;
      options.rows = 25;
      options.cols = 80;
      auto display = MakeTerminalDisplay(pipe.fds[1], options);
      Console console(*display);
      ShowStatusScreen(console);
      ::raise(sig);
      ::_exit(0);  // not reached when the signal ends the process
    }
    int status = 0;
    // Once the child is gone all its bytes are in the pipe. Nothing is read before that, so its
    // output has to fit into the pipe.
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // The child must die by the signal itself and not by an ordinary exit, so that its parent can
    // tell it was stopped.
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(sig, WTERMSIG(status));
    }
    VtScreen vt(25, 80);
    vt.Feed(pipe.Drain());
    EXPECT_TRUE(vt.faults.empty());
    EXPECT_FALSE(vt.sgr[0][3] == "0");  // the status screen had been drawn
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_TRUE(vt.wrap);
    EXPECT_EQ("0", vt.current);
  }
}

TEST(TerminalDisplayTest, SuspensionRestoresTheTerminalAndContinuingDrawsAfresh) {
  Pipe pipe;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);  // a group of its own with its parent outside: Ctrl-Z may stop it
    TerminalOptions options;
    options.rows = 25;
    options.cols = 80;
    auto display = MakeTerminalDisplay(pipe.fds[1], options);
    Console console(*display);
    ShowStatusScreen(console);
    ::raise(SIGTSTP);
    // Runs only after the child is continued, and brings the screen back before Finish leaves it.
    console.Flush();
    console.Finish();
    ::_exit(0);
  }
  int status = 0;
  // WUNTRACED makes the wait return when the child stops; without it the call would last until an
  // exit that never comes.
  ASSERT_EQ(child, ::waitpid(child, &status, WUNTRACED));
  ASSERT_TRUE(WIFSTOPPED(status));
  // Draining while the child is stopped separates the bytes sent before the stop from those sent
  // after it.
  const std::string stopped = pipe.Drain();
  EXPECT_NE(std::string::npos, stopped.find("V.O.R.L.A. v: 3.60"));
  // The stop must end with colours, wrapping and cursor restored and a line feed from the last
  // row, so that a shell prompt starts on a fresh line.
  EXPECT_TRUE(stopped.ends_with("\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n")) << stopped;
  ::kill(child, SIGCONT);
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string continued = pipe.Drain();
  // The shell may have written over the screen in the meantime, so drawing starts with a clear and
  // does not rely on the old contents.
  EXPECT_TRUE(continued.starts_with("\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J")) << continued;
  EXPECT_NE(std::string::npos, continued.find("V.O.R.L.A. v: 3.60"));
}

TEST(PlainDisplayTest, WritesOnlyTheMessageLines) {
  Pipe pipe;
  for (bool mono : {false, true}) {
    auto display = MakeConsoleDisplay(pipe.fds[1], mono);  // a pipe is no terminal
    Console console(*display);
    console.Clear();
    ShowStatusScreen(console);
    console.PrintAt(15, 25, 14, 9, "Processing Directory Listings     ");
    console.Message("File Not found");
    console.SetColours(7, 0);
    console.Clear();
    console.Message(" Thank you for using VORLA v:3.60 ");
    // The escape byte inside the message must come out as its arrow glyph, so a file name cannot
    // clear the reader's terminal.
    console.Message("Unable to Find C:\\\x1b[2JX");
    console.Finish();
  }
  const std::string lines =
      "File Not found\n Thank you for using VORLA v:3.60 \nUnable to Find C:\\\u2190[2JX\n";
  // Both passes, with and without mono, must write the same lines. The status screen and the text
  // placed by PrintAt leave no trace.
  EXPECT_EQ(lines + lines, pipe.Drain());
}

}  // namespace

// What the operator sees of the console: on a terminal the 25 x 80 cells drawn with VT/ANSI
// sequences; anywhere else (cron, a pipe, a file) only the run's message lines as plain text.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dos/console.h"

// The display for output file descriptor fd: the terminal display when fd is a terminal
// (and TERM is not "dumb"), otherwise the plain display. mono, or a non-empty NO_COLOR in the
// environment, draws without colours.
std::unique_ptr<Display> MakeConsoleDisplay(int fd, bool mono);

// Writes each message line to fd as UTF-8 text ended by LF; nothing of the screen.
std::unique_ptr<Display> MakePlainDisplay(int fd);

enum class ColourMode { kColour, kMono };
enum class SignalHandling { kInstall, kLeave };

struct TerminalOptions {
  ColourMode colours = ColourMode::kColour;
  int rows = 0, cols = 0;  // the terminal's size; 0 asks the terminal (and follows resizes)
  std::function<std::chrono::steady_clock::time_point()> now;  // empty: the steady clock
  // kInstall: Ctrl-C, SIGTERM and SIGQUIT restore the terminal before the process dies;
  // Ctrl-Z restores it while the process is stopped.
  SignalHandling signals = SignalHandling::kInstall;
};

// Draws the console on the terminal at fd: at most one frame per kFrameInterval (the changes
// in between are drawn with the next frame), and a last one at Finish, which leaves the
// cursor below the last text written. The terminal is restored on every way out.
std::unique_ptr<Display> MakeTerminalDisplay(int fd, TerminalOptions options);

inline constexpr std::chrono::milliseconds kFrameInterval{33};

// The Unicode character code page 437 shows for a byte (NUL shows as a blank), as UTF-8.
std::string_view Cp437Glyph(uint8_t ch);
std::string Cp437ToUtf8(std::string_view text);
// The text with its control codes (bytes below 32 and 127) shown as the PC shows them, as
// UTF-8, and every other byte as it stands: board texts printed on the operator's terminal
// then cannot move the cursor, clear the screen or forge a line.
std::string WithVisibleControls(std::string_view text);

// Turns console frames into terminal output. The terminal shows the cells of its top-left
// rows x cols; what lies outside is not drawn, and nothing wraps or scrolls.
class TerminalRenderer {
 public:
  TerminalRenderer(ColourMode colours, int rows, int cols);

  // A new terminal size: the next frame clears the terminal and draws every cell.
  void Resize(int rows, int cols);
  // The terminal shows something else now: the next frame clears it and draws every cell.
  void Redraw();
  // Appends the bytes that bring the terminal to this frame: only the cells that changed
  // since the last frame, with the cursor hidden while drawing and shown afterwards at its
  // place when visible. Nothing when nothing changed.
  void Frame(const CellGrid& cells, int cursor_row, int cursor_col, bool cursor_visible,
             std::string& out);
  // Appends the bytes that leave the terminal usable: normal colours, line wrap on, the
  // cursor shown at column 1 of `row` (scrolling when row is below the terminal's last).
  void Leave(int row, std::string& out);

 private:
  // What the terminal is asked to show for an attribute: cells of equal keys look alike.
  int Key(uint8_t attr) const;
  void AppendAttr(uint8_t attr, std::string& out);
  void AppendMove(int row, int col, std::string& out);

  ColourMode colours_;
  int rows_, cols_;
  bool full_redraw_ = true;
  CellGrid shown_{};
  int attr_ = -1;          // attribute the terminal draws in; -1 unknown
  int row_ = 0, col_ = 0;  // where the terminal's cursor is; 0 unknown
  bool cursor_shown_ = true;
  int shown_cursor_row_ = 0, shown_cursor_col_ = 0;
};

// Turns the console's 25 x 80 cells into VT/ANSI output, sending only what changed.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"

enum class ColourMode { kColour, kMono };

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

// The PC text console: 25 rows of 80 cells (a code page 437 character and a colour
// attribute), a cursor and the current colours. The run writes into this model; a Display
// decides what the operator sees of it (a terminal, nothing, or a test's record). Rows and
// columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // background * 16 + foreground, bit 7 blink
  bool operator==(const Cell&) const = default;
};

using CellGrid = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

class Display {
 public:
  virtual ~Display() = default;
  // The model changed; a display may draw now or later (it throttles itself).
  virtual void Changed(const CellGrid& cells, int cursor_row, int cursor_col,
                       bool cursor_visible) = 0;
  // A complete screen was drawn (the status screen): show it now rather than with a later
  // frame, so that it is seen even when the run goes quiet or blocks for a while.
  virtual void Flush(const CellGrid& cells, int cursor_row, int cursor_col,
                     bool cursor_visible) {
    Changed(cells, cursor_row, cursor_col, cursor_visible);
  }
  // A message of the run (a stop message, "File Not found", the goodbye line). A display
  // without a screen shows these as plain lines; a screen shows them through the cells.
  virtual void MessageLine(std::string_view text) = 0;
  // The run is over: draw the last frame and leave the terminal as it was.
  virtual void Finish(const CellGrid& cells, int cursor_row, int cursor_col) = 0;
};

// Shows nothing and prints messages nowhere (tests that do not look at the console).
class SilentDisplay : public Display {
 public:
  void Changed(const CellGrid&, int, int, bool) override {}
  void MessageLine(std::string_view) override {}
  void Finish(const CellGrid&, int, int) override {}
};

class Console {
 public:
  explicit Console(Display& display);

  // Cell writes, as into video memory: no cursor move, no colour change.
  void PutCell(int row, int col, uint8_t ch, uint8_t attr);
  // Text at the cursor in the current colours; the cursor moves on. A text reaching past
  // column 80 continues on the next row.
  void Print(std::string_view text);
  void PrintLine(std::string_view text);  // Print, then the cursor to column 1 of the next row
  // A message of the run: printed like PrintLine and also handed to the display as a line.
  void Message(std::string_view text);
  // Like Print at a position in given colours (a screen field); the colours stay current.
  void PrintAt(int row, int col, int fg, int bg, std::string_view text);
  void Locate(int row, int col);
  void SetColours(int fg, int bg);
  void Clear();  // every cell a blank in the current colours, cursor to 1,1
  void SetCursorVisible(bool visible);
  void Flush();  // the display shows the cells now
  void Finish();

  const CellGrid& cells() const { return cells_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  uint8_t attr() const { return attr_; }

  // Attribute of foreground on background as the PC shows them: a background of 8-15 shows
  // as its low three bits; a foreground of 16 or more blinks.
  static uint8_t Attribute(int fg, int bg);

 private:
  void Changed();
  void Scroll();

  Display& display_;
  CellGrid cells_{};
  int row_ = 1;
  int col_ = 1;
  uint8_t attr_ = 0x07;
  bool cursor_visible_ = true;
};

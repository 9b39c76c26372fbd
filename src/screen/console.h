// The PC text console: 25 rows of 80 cells (a code page 437 character and a colour
// attribute), a cursor and the current colours. The run writes into this model; a Display
// decides what the operator sees of it (a terminal, nothing, or a test's record). Rows and
// columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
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
  virtual void Flush(const CellGrid& cells, int cursor_row, int cursor_col, bool cursor_visible) {
    Changed(cells, cursor_row, cursor_col, cursor_visible);
  }
  // Whether a change reported now would be drawn. A display that draws only some of the
  // changes (it throttles itself) or none says no in between, so that the console can leave
  // the fields that change with every DIR line unbuilt until a frame is due.
  virtual bool FrameDue() { return true; }
  // A message of the run (a stop message, "File Not found", the goodbye line). A display
  // without a screen shows these as plain lines; a screen shows them through the cells.
  virtual void MessageLine(std::string_view text) = 0;
  // The run is over: draw the last frame and leave the terminal as it was.
  virtual void Finish(const CellGrid& cells, int cursor_row, int cursor_col) = 0;
  // The errno value of the first write that failed to reach the display, 0 when none did.
  virtual int WriteFailure() const { return 0; }
};

// Shows nothing and prints messages nowhere (tests that do not look at the console).
class SilentDisplay : public Display {
 public:
  void Changed(const CellGrid&, int, int, bool) override {}
  bool FrameDue() override { return false; }
  void MessageLine(std::string_view) override {}
  void Finish(const CellGrid&, int, int) override {}
};

// A number as the console prints it: "-" or a blank, the decimal digits, a blank.
class PrintedNumber {
 public:
  explicit PrintedNumber(int64_t n);
  PrintedNumber(const PrintedNumber&) = delete;  // the text points into the object
  std::string_view text() const { return std::string_view(buf_ + begin_, sizeof buf_ - begin_); }

 private:
  char buf_[24];
  size_t begin_;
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
  // PrintAt of each field in turn, all in the same colours, reported to the display as one
  // change: for fields shown together many times a second (the stage markers).
  struct Field {
    int row, col;
    std::string_view text;
  };
  void PrintFieldsAt(std::initializer_list<Field> fields, int fg, int bg);
  // PrintAt of a PrintedNumber, for fields that change with every DIR line (the line
  // counters): while the display has no frame due, only the number is kept, and its text
  // goes into the cells when anything else happens on the console, a frame is due, or the
  // cells are looked at. What the cells, the cursor and the colours end up as is the same.
  void PrintNumberAt(int row, int col, int fg, int bg, int64_t number) {
    // The common case, once per DIR line: the next count at the kept number's place.
    if (pending_.waiting && pending_.row == row && pending_.col == col && pending_.fg == fg &&
        pending_.bg == bg && number >= pending_.number && number < pending_.fits_below) {
      pending_.number = number;
      if (display_.FrameDue()) Changed();
      return;
    }
    KeepNumber(row, col, fg, bg, number);
  }
  void Locate(int row, int col);
  void SetColours(int fg, int bg);
  void Clear();  // every cell a blank in the current colours, cursor to 1,1
  enum class Cursor { kShown, kHidden };
  void SetCursor(Cursor cursor);
  void Flush();  // the display shows the cells now
  void Finish();

  const CellGrid& cells() const {
    Settle();
    return cells_;
  }
  int cursor_row() const {
    Settle();
    return row_;
  }
  int cursor_col() const {
    Settle();
    return col_;
  }
  uint8_t attr() const {
    Settle();
    return attr_;
  }

  // Attribute of foreground on background as the PC shows them: a background of 8-15 shows
  // as its low three bits; a foreground of 16 or more blinks.
  static uint8_t Attribute(int fg, int bg);

 private:
  void Changed();
  void Scroll() const;
  void PrintText(std::string_view text) const;
  // Writes a kept number into the cells (before anything else touches them).
  void Settle() const {
    if (pending_.waiting) SettlePending();
  }
  void SettlePending() const;
  void KeepNumber(int row, int col, int fg, int bg, int64_t number);

  Display& display_;
  // The model, and a number not yet written into it: the cells are what they would be had
  // the number been printed, so settling them from the const accessors changes nothing
  // that can be seen.
  struct PendingNumber {
    bool waiting = false;
    int row = 0, col = 0, fg = 0, bg = 0;
    int64_t number = 0;
    int64_t fits_below = 0;  // a larger number would not fit in the row
  };
  mutable PendingNumber pending_;
  mutable CellGrid cells_{};
  mutable int row_ = 1;
  mutable int col_ = 1;
  mutable uint8_t attr_ = 0x07;
  bool cursor_visible_ = true;
};

/*
 * Holds the screen as a grid of cells that printing, scrolling and clearing change, and reports
 * the changes to the display. One number may be kept back unwritten; calls that touch the cells,
 * the cursor or the colours settle it first, so the outcome is that of printing in call order.
 * PrintText and Scroll work on the bare model without settling or reporting, which lets settling
 * itself use them, even from the const accessors.
 */
#include "screen/console.h"

namespace {

// Negates as unsigned, so that the lowest int64_t gives 2^63 instead of overflowing.
uint64_t Magnitude(int64_t n) {
  return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

// Numbers of a magnitude below the result fit in the row from column `col` on without
// wrapping: the sign or blank, the digits, a blank.
uint64_t MagnitudeLimit(int col) {
  // Two columns go to the sign and the closing blank: column 65 leaves 14 digits, a limit of
  // 10^14. From column 79 on the limit is 0, which no magnitude is below.
  const int digits_room = kScreenCols - col + 1 - 2;
  if (digits_room >= 19) return UINT64_MAX;  // no 64-bit number has more digits
  uint64_t limit = digits_room < 1 ? 0 : 1;
  for (int d = 0; d < digits_room; ++d) limit *= 10;
  return limit;
}

}  // namespace

PrintedNumber::PrintedNumber(int64_t n) {
  uint64_t magnitude = Magnitude(n);
  char* p = buf_ + sizeof buf_;
  *--p = ' ';
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  *--p = n < 0 ? '-' : ' ';
  begin_ = static_cast<size_t>(p - buf_);
}

Console::Console(Display& display) : display_(display) {}

uint8_t Console::Attribute(int fg, int bg) {
  return static_cast<uint8_t>(((bg & 7) << 4) | ((fg & 16) << 3) | (fg & 15));
}

void Console::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  Settle();
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  cells_[row - 1][col - 1] = Cell{ch, attr};
  Changed();
}

void Console::Scroll() const {
  for (int r = 1; r < kScreenRows; ++r) cells_[r - 1] = cells_[r];
  for (Cell& c : cells_[kScreenRows - 1]) c = Cell{' ', attr_};
}

void Console::PrintText(std::string_view text) const {
  for (char c : text) {
    // The wrap waits for the next character: col_ rests at 81 once column 80 is filled, so a text
    // ending in the last cell of row 25 does not scroll by itself.
    if (col_ > kScreenCols) {
      col_ = 1;
      if (++row_ > kScreenRows) {
        Scroll();
        row_ = kScreenRows;
      }
    }
    cells_[row_ - 1][col_ - 1] = Cell{static_cast<uint8_t>(c), attr_};
    ++col_;
  }
}

void Console::Print(std::string_view text) {
  Settle();
  PrintText(text);
  Changed();
}

void Console::PrintLine(std::string_view text) {
  Print(text);
  col_ = 1;
  if (++row_ > kScreenRows) {
    Scroll();
    row_ = kScreenRows;
  }
  Changed();
}

void Console::Message(std::string_view text) {
  PrintLine(text);
  display_.MessageLine(text);
}

void Console::PrintAt(int row, int col, int fg, int bg, std::string_view text) {
  Locate(row, col);
  SetColours(fg, bg);
  Print(text);
}

void Console::PrintFieldsAt(std::initializer_list<Field> fields, int fg, int bg) {
  if (fields.size() == 0) return;
  SetColours(fg, bg);
  for (const Field& f : fields) {
    Locate(f.row, f.col);
    PrintText(f.text);
  }
  Changed();
}

void Console::KeepNumber(int row, int col, int fg, int bg, int64_t number) {
  const bool placed = row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
  if (!placed || Magnitude(number) >= MagnitudeLimit(col)) {
    // Wrapping or left where the cursor is: printed at once, as PrintAt does.
    PrintAt(row, col, fg, bg, PrintedNumber(number).text());
    return;
  }
  // A kept number is replaced only by one at its place that covers all of its columns (a
  // number not below it, neither negative); anything else writes it first.
  if (pending_.waiting && !(pending_.row == row && pending_.col == col && pending_.number >= 0 &&
                            number >= pending_.number)) {
    // 100 followed by 9 must leave " 9 0 " in the cells, as printing both would, so the 100 is
    // written before the 9 is kept.
    SettlePending();
  }
  const uint64_t limit = MagnitudeLimit(col);
  const int64_t fits_below = limit > INT64_MAX ? INT64_MAX : static_cast<int64_t>(limit);
  pending_ = PendingNumber{true, row, col, fg, bg, number, fits_below};
  if (display_.FrameDue()) Changed();
}

void Console::SettlePending() const {
  // KeepNumber has checked the place and the room, so the fields are set directly and the text
  // cannot wrap. Nothing is reported to the display from here; that is left to the caller.
  pending_.waiting = false;
  row_ = pending_.row;
  col_ = pending_.col;
  attr_ = Attribute(pending_.fg, pending_.bg);
  PrintText(PrintedNumber(pending_.number).text());
}

void Console::Locate(int row, int col) {
  Settle();
  // Each coordinate is checked by itself: row 0 with column 10 moves the column and leaves the
  // row.
  if (row >= 1 && row <= kScreenRows) row_ = row;
  if (col >= 1 && col <= kScreenCols) col_ = col;
}

void Console::SetColours(int fg, int bg) {
  Settle();
  attr_ = Attribute(fg, bg);
}

void Console::Clear() {
  Settle();
  for (auto& row : cells_)
    for (Cell& c : row) c = Cell{' ', attr_};
  row_ = 1;
  col_ = 1;
  Changed();
}

void Console::SetCursor(Cursor cursor) {
  Settle();
  cursor_visible_ = cursor == Cursor::kShown;
  Changed();
}

void Console::Flush() {
  Settle();
  display_.Flush(cells_, row_, col_, cursor_visible_);
}

void Console::Finish() {
  Settle();
  display_.Finish(cells_, row_, col_);
}

void Console::Changed() {
  Settle();
  display_.Changed(cells_, row_, col_, cursor_visible_);
}

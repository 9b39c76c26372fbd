/*
 * Keeps the text screen as a grid of cells with a cursor and a current colour, and hands it to the
 * Display after changes. Text wraps at the right edge and scrolls at the bottom. A number printed
 * at a fixed place may be kept waiting, and a later one there can replace it without a cell being
 * written. The other methods that draw, move the cursor or set colours call Settle first, so that
 * writes keep their order.
 */
#include "dos/console.h"

namespace {

// The number's text fits in the row from column `col` on, without wrapping: a sign or
// blank, at most the digits left for it, a blank.
bool FitsFrom(int col, int64_t n) {
  static constexpr uint64_t kPowers[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL,
                                         1000000ULL, 10000000ULL, 100000000ULL,
                                         1000000000ULL, 10000000000ULL, 100000000000ULL,
                                         1000000000000ULL, 10000000000000ULL,
                                         100000000000000ULL, 1000000000000000ULL,
                                         10000000000000000ULL, 100000000000000000ULL,
                                         1000000000000000000ULL, 10000000000000000000ULL};
  // The columns from `col` to the edge, less the sign and the trailing blank. With five columns
  // left there is room for three digits: 999 fits, 1000 does not.
  const int digits_room = kScreenCols - col + 1 - 2;
  if (digits_room >= 20) return true;  // every 64-bit number
  if (digits_room < 1) return false;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  return magnitude < kPowers[digits_room];
}

}  // namespace

PrintedNumber::PrintedNumber(int64_t n) {
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char* p = buf_ + sizeof buf_;
  *--p = ' ';
  // Digits are written backwards from the buffer's end; the loop runs at least once, so 0 gives "
  // 0 ".
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  *--p = n < 0 ? '-' : ' ';
  begin_ = static_cast<size_t>(p - buf_);
}

Console::Console(Display& display) : display_(display) {}

uint8_t Console::Attribute(int fg, int bg) {
  // The background takes bits 4-6, the foreground's low four bits stay, and its 16 moves to bit 7:
  // fg 31 on bg 1 gives 0x9F.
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
    // The wrap waits for the next character: text that just fills the bottom row leaves col_ one
    // past the edge and does not scroll yet.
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

void Console::PrintNumberAt(int row, int col, int fg, int bg, int64_t number) {
  const bool placed = row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
  if (!placed || !FitsFrom(col, number)) {
    // Wrapping or left where the cursor is: printed at once, as PrintAt does.
    PrintAt(row, col, fg, bg, PrintedNumber(number).text());
    return;
  }
  // A kept number is replaced only by one at its place that covers all of its columns (a
  // number not below it, neither negative); anything else writes it first.
  if (pending_.waiting &&
      !(pending_.row == row && pending_.col == col && pending_.number >= 0 &&
        number >= pending_.number)) {
    // After 150, a 12 is narrower: " 150 " reaches one column further than " 12 ", so dropping the
    // 150 unwritten would leave that column with its old content.
    SettlePending();
  }
  pending_ = PendingNumber{true, row, col, fg, bg, number};
  // Changed settles the number just kept, so a due frame shows the latest count.
  if (display_.FrameDue()) Changed();
}

void Console::SettlePending() const {
  // Sets the cursor and colours directly and uses PrintText, since Locate, SetColours and Print
  // would each call Settle again. The cursor and colours end up as PrintAt would leave them.
  pending_.waiting = false;
  row_ = pending_.row;
  col_ = pending_.col;
  attr_ = Attribute(pending_.fg, pending_.bg);
  PrintText(PrintedNumber(pending_.number).text());
}

void Console::Locate(int row, int col) {
  Settle();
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

void Console::SetCursorVisible(bool visible) {
  Settle();
  cursor_visible_ = visible;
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

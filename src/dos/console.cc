#include "dos/console.h"

Console::Console(Display& display) : display_(display) {}

uint8_t Console::Attribute(int fg, int bg) {
  return static_cast<uint8_t>(((bg & 7) << 4) | ((fg & 16) << 3) | (fg & 15));
}

void Console::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  cells_[row - 1][col - 1] = Cell{ch, attr};
  Changed();
}

void Console::Scroll() {
  for (int r = 1; r < kScreenRows; ++r) cells_[r - 1] = cells_[r];
  for (Cell& c : cells_[kScreenRows - 1]) c = Cell{' ', attr_};
}

void Console::Print(std::string_view text) {
  for (char c : text) {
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

void Console::Locate(int row, int col) {
  if (row >= 1 && row <= kScreenRows) row_ = row;
  if (col >= 1 && col <= kScreenCols) col_ = col;
}

void Console::SetColours(int fg, int bg) { attr_ = Attribute(fg, bg); }

void Console::Clear() {
  for (auto& row : cells_)
    for (Cell& c : row) c = Cell{' ', attr_};
  row_ = 1;
  col_ = 1;
  Changed();
}

void Console::SetCursorVisible(bool visible) {
  cursor_visible_ = visible;
  Changed();
}

void Console::Flush() { display_.Flush(cells_, row_, col_, cursor_visible_); }

void Console::Finish() { display_.Finish(cells_, row_, col_); }

void Console::Changed() { display_.Changed(cells_, row_, col_, cursor_visible_); }

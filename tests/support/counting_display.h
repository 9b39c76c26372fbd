// A display for tests: counts the console's change reports and keeps the message lines and
// the grid handed over at Finish.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/console.h"

class CountingDisplay : public Display {
 public:
  void Changed(const CellGrid&, int, int, bool) override { ++changes; }
  void MessageLine(std::string_view text) override { messages.emplace_back(text); }
  void Finish(const CellGrid& cells, int, int) override {
    finished = true;
    last = cells;
  }

  int changes = 0;
  std::vector<std::string> messages;
  bool finished = false;
  CellGrid last{};
};

// The characters of the console's row `row` from column `col`, `length` of them.
inline std::string TextAt(const Console& console, int row, int col, int length) {
  std::string text;
  for (int c = col; c < col + length && c <= kScreenCols; ++c)
    text += static_cast<char>(console.cells()[row - 1][c - 1].ch);
  return text;
}

inline const Cell& CellAt(const Console& console, int row, int col) {
  return console.cells()[row - 1][col - 1];
}

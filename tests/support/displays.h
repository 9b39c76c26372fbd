// Displays for tests, and what the console shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/unforeseen_error.h"
#include "screen/console.h"

// Counts the console's change reports and keeps the message lines and the grid handed over
// at Finish.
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

// Remembers the run's message lines (what a run without a terminal prints).
class MessageDisplay : public Display {
 public:
  void Changed(const CellGrid&, int, int, bool) override {}
  void MessageLine(std::string_view text) override { lines.emplace_back(text); }
  void Finish(const CellGrid&, int, int) override {}
  std::vector<std::string> lines;
};

// Records the message lines a run shows; can make every message line fail.
class RecordingDisplay : public Display {
 public:
  void Changed(const CellGrid&, int, int, bool) override {}
  void MessageLine(std::string_view text) override {
    lines.emplace_back(text);
    if (fail_messages) throw UnforeseenError{kErrDeviceIo, "console"};
  }
  void Finish(const CellGrid&, int, int) override { ++finished; }

  std::vector<std::string> lines;
  int finished = 0;
  bool fail_messages = false;  // each message line throws a device error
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

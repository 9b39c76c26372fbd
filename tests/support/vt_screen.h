// A small VT terminal for the tests of what is drawn on a terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "screen/cp437.h"

// A small VT terminal: cursor moves, clears, colours, cursor and wrap modes, UTF-8 glyphs.
// Whatever it does not know, and any wrap or scroll, is noted as a fault.
struct VtScreen {
  VtScreen(int rows_in, int cols_in)
      : rows(rows_in),
        cols(cols_in),
        glyph(rows, std::vector<std::string>(cols, " ")),
        sgr(rows, std::vector<std::string>(cols, "0")) {}

  // Plays output bytes onto the grid: escape sequences go to Control, glyphs to Put. Nothing is
  // carried over between calls, so a sequence or a UTF-8 glyph must arrive whole in one call.
  void Feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          faults.emplace_back("bare ESC");
          return;
        }
        // Parameters run up to the first byte from 0x40 to 0x7e, which names the command: ESC
        // [12;40H gives params "12;40" and final 'H'.
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        if (j >= bytes.size()) {
          faults.emplace_back("unfinished sequence");
          return;
        }
        Control(std::string(bytes.substr(i + 2, j - i - 2)), bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        col = 1;
        ++i;
      } else if (b == '\n') {
        if (++row > rows) {
          row = rows;
          ++scrolls;
        }
        ++i;
      } else if (b < 0x20) {
        faults.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        // The lead byte gives the glyph's length in UTF-8: 0xE2 starts three bytes, stored
        // together in one cell.
        const size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        Put(std::string(bytes.substr(i, len)));
        i += len;
      }
    }
  }

  void Control(const std::string& params, char final) {
    if (final == 'H') {
      const size_t semi = params.find(';');
      row = params.empty() ? 1 : std::atoi(params.substr(0, semi).c_str());
      col = semi == std::string::npos ? 1 : std::atoi(params.substr(semi + 1).c_str());
      if (row < 1 || row > rows || col < 1 || col > cols)
        faults.push_back("move outside the terminal to " + params);
      // A bad move is noted above, then pulled back inside so that Put does not index outside the
      // grid.
      row = std::clamp(row, 1, rows);
      col = std::clamp(col, 1, cols);
    } else if (final == 'J' && params == "2") {
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) glyph[r][c] = " ", sgr[r][c] = current;
    } else if (final == 'm') {
      // Kept as text and not merged with earlier colours, so each sequence must state the whole
      // colour, as ColourSgr does with its leading 0.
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
    if (col > cols) {
      faults.emplace_back("wrapped");
      return;
    }
    glyph[row - 1][col - 1] = g;
    sgr[row - 1][col - 1] = current;
    // With wrap on, a glyph in the last column leaves col at cols + 1, and only a further glyph
    // counts as a wrap; with wrap off, later glyphs overwrite the last column.
    if (col < cols || wrap) ++col;
  }

  // Declared before glyph and sgr, whose initialisers use them.
  int rows, cols;
  std::vector<std::vector<std::string>> glyph, sgr;
  int row = 1, col = 1;
  bool wrap = true, cursor_visible = true;
  std::string current = "0";
  int scrolls = 0;
  std::vector<std::string> faults;
};

// The terminal colours the PC's colours are shown in, by PC number.
const char* const kAnsiOfPc[8] = {"0", "4", "2", "6", "1", "5", "3", "7"};

// Blink is attribute bit 7 and a bright foreground bit 3: 0x1F gives "0;97;44" and 0x87 gives
// "0;5;37;40".
inline std::string ColourSgr(uint8_t attr) {
  if (attr == 0x07) return "0";
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  return std::string("0;") + (attr & 0x80 ? "5;" : "") + (fg & 8 ? "9" : "3") + kAnsiOfPc[fg & 7] +
         ";4" + kAnsiOfPc[bg];
}

// The console's visible cells as the terminal must show them.
inline void ExpectShows(const Console& console, const VtScreen& vt) {
  // front() is evaluated only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(vt.faults.empty()) << vt.faults.front();
  for (int r = 0; r < std::min(vt.rows, kScreenRows); ++r)
    for (int c = 0; c < std::min(vt.cols, kScreenCols); ++c) {
      const Cell& cell = console.cells()[r][c];
      ASSERT_EQ(std::string(Cp437Glyph(cell.ch)), vt.glyph[r][c])
          << "row " << r + 1 << " column " << c + 1;
      if (cell.ch != ' ') {
        ASSERT_EQ(ColourSgr(cell.attr), vt.sgr[r][c]) << "row " << r + 1 << " column " << c + 1;
      }
    }
}

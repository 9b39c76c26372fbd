#include "screen/terminal_renderer.h"

#include <algorithm>
#include <charconv>

#include "screen/cp437.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the terminal's
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kNormalAttr = 0x07;  // grey on black: the terminal's own colours

// Mono shows brightness and reverse video only: bright for a bright foreground, reverse for
// dark text on a grey (or any coloured) background.
int MonoKey(uint8_t attr) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  const bool bright = (fg & 8) != 0;
  const bool reverse = bg == 7 || (fg == 0 && bg != 0);
  return (bright ? 1 : 0) | (reverse ? 2 : 0);
}

void AppendNumber(int n, std::string& out) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

TerminalRenderer::TerminalRenderer(ColourMode colours, int rows, int cols)
    : colours_(colours), rows_(rows), cols_(cols) {}

void TerminalRenderer::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  full_redraw_ = true;
}

void TerminalRenderer::Redraw() { full_redraw_ = true; }

int TerminalRenderer::Key(uint8_t attr) const {
  return colours_ == ColourMode::kMono ? MonoKey(attr) : attr;
}

void TerminalRenderer::AppendAttr(uint8_t attr, std::string& out) {
  const int key = Key(attr);
  if (key == attr_) return;
  attr_ = key;
  if (colours_ == ColourMode::kMono) {
    out += "\x1b[0";
    if (key & 1) out += ";1";
    if (key & 2) out += ";7";
    out += 'm';
    return;
  }
  if (attr == kNormalAttr) {
    out += "\x1b[0m";
    return;
  }
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  out += "\x1b[0;";
  if (attr & 0x80) out += "5;";
  AppendNumber((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7], out);
  out += ';';
  AppendNumber(40 + kAnsiColour[bg], out);
  out += 'm';
}

void TerminalRenderer::AppendMove(int row, int col, std::string& out) {
  if (row == row_ && col == col_) return;
  out += "\x1b[";
  AppendNumber(row, out);
  out += ';';
  AppendNumber(col, out);
  out += 'H';
  row_ = row;
  col_ = col;
}

void TerminalRenderer::Frame(const CellGrid& cells, int cursor_row, int cursor_col,
                             bool cursor_visible, std::string& out) {
  const size_t start = out.size();
  const int rows = std::min(rows_, kScreenRows);
  const int cols = std::min(cols_, kScreenCols);
  auto begin_drawing = [&] {
    if (out.size() != start) return;
    out += "\x1b[?25l";
    cursor_shown_ = false;
  };
  if (full_redraw_) {
    begin_drawing();
    // A cleared terminal shows blanks in its own colours; the cells are drawn over them.
    out += "\x1b[?7l\x1b[0m\x1b[2J";
    attr_ = Key(kNormalAttr);
    row_ = col_ = 0;
    for (auto& row : shown_) row.fill(Cell{' ', kNormalAttr});
    full_redraw_ = false;
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = cells[r][c];
      Cell& shown = shown_[r][c];
      if (cell.ch == shown.ch && Key(cell.attr) == Key(shown.attr)) continue;
      begin_drawing();
      AppendMove(r + 1, c + 1, out);
      AppendAttr(cell.attr, out);
      out += Cp437Glyph(cell.ch);
      shown = cell;
      // Line wrap is off: at the last column the terminal's cursor stays where it is.
      col_ = c + 1 < cols_ ? c + 2 : 0;
    }
  }

  const int show_col = std::min({cursor_col, kScreenCols, cols_});
  const bool show = cursor_visible && cursor_row >= 1 && cursor_row <= rows && show_col >= 1;
  if (out.size() == start && show == cursor_shown_ &&
      (!show || (cursor_row == shown_cursor_row_ && show_col == shown_cursor_col_)))
    return;
  if (show) {
    AppendMove(cursor_row, show_col, out);
    out += "\x1b[?25h";
    shown_cursor_row_ = cursor_row;
    shown_cursor_col_ = show_col;
  } else if (cursor_shown_) {
    out += "\x1b[?25l";
  }
  cursor_shown_ = show;
}

void TerminalRenderer::Leave(int row, std::string& out) {
  out += "\x1b[0m\x1b[?7h";
  attr_ = Key(kNormalAttr);
  if (row <= rows_) {
    AppendMove(std::max(row, 1), 1, out);
  } else {
    AppendMove(rows_, 1, out);
    out += "\r\n";
    row_ = col_ = 0;
  }
  out += "\x1b[?25h";
  cursor_shown_ = true;
}

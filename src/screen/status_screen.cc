// The status window and its fields, drawn into the console's cells the way the PC program
// drew into text-mode video memory.
#include "screen/status_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "version.h"

namespace {

// Code page 437 frame characters of one border style.
struct Border {
  uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};

// Style 0 frames with blanks, which still cover what lies beneath; 1 is single lines, 2 double, 3
// double sides with single top and bottom. Any other number gives single sides with double top and
// bottom.
Border BorderOf(int style) {
  switch (style) {
    case 0:
      return {' ', ' ', ' ', ' ', ' ', ' ', ' '};
    case 1:
      return {218, 196, 191, 179, 192, 196, 217};
    case 2:
      return {201, 205, 187, 186, 200, 205, 188};
    case 3:
      return {214, 196, 183, 186, 211, 196, 189};
    default:
      return {213, 205, 184, 179, 212, 205, 190};
  }
}

// One step of an edge towards its target, by at most `step` cells.
int Toward(int current, int target, int step) {
  // Stops at the target instead of stepping past it; the loop in ExplodeSteps ends because of
  // this.
  if (current > target) return std::max(current - step, target);
  if (current < target) return std::min(current + step, target);
  return current;
}

void PutLine(Console& console, int row, int col, const std::vector<Cell>& line) {
  for (size_t i = 0; i < line.size(); ++i)
    console.PutCell(row, col + static_cast<int>(i), line[i].ch, line[i].attr);
}

void DrawOneWindow(Console& console, const WindowRect& w, std::string_view title,
                   const Border& border, bool shadow, uint8_t attr, uint8_t shadow_attr) {
  const int width = w.right - w.left + 1;
  // The rectangle is the inside of the window and the frame lies one cell outside it: 5 to 75 is
  // 71 wide and gives 73 cells, columns 4 to 76. An inverted rectangle still yields two cells, so
  // that front and back exist and the size cannot turn into a huge unsigned number.
  const size_t span = static_cast<size_t>(std::max(width, 0)) + 2;
  std::vector<Cell> top(span, Cell{border.top, attr});
  std::vector<Cell> middle(span, Cell{' ', attr});
  std::vector<Cell> bottom(span, Cell{border.bottom, attr});
  top.front().ch = border.top_left;
  top.back().ch = border.top_right;
  middle.front().ch = middle.back().ch = border.side;
  bottom.front().ch = border.bottom_left;
  bottom.back().ch = border.bottom_right;
  // A title that does not fit with its brackets is left out, not cut: a width of 71 takes up to 68
  // characters.
  if (!title.empty() && static_cast<int>(title.size()) + 2 < width) {
    top[1].ch = '[';
    for (size_t i = 0; i < title.size(); ++i) top[2 + i].ch = static_cast<uint8_t>(title[i]);
    top[2 + title.size()].ch = ']';
  }
  // The shadow falls to the left and below: two columns beside the frame, from one row under its
  // top, and a row beneath it moved two columns left. It blanks the characters there. Parts that
  // fall off the screen are dropped by PutCell.
  const std::vector<Cell> shadow_row(span, Cell{' ', shadow_attr});
  const std::vector<Cell> shadow_pair(2, Cell{' ', shadow_attr});

  PutLine(console, w.top - 1, w.left - 1, top);
  for (int row = w.top; row <= w.bottom; ++row) {
    if (shadow) PutLine(console, row, w.left - 3, shadow_pair);
    PutLine(console, row, w.left - 1, middle);
  }
  if (shadow) PutLine(console, w.bottom + 1, w.left - 3, shadow_pair);
  PutLine(console, w.bottom + 1, w.left - 1, bottom);
  if (shadow) PutLine(console, w.bottom + 2, w.left - 3, shadow_row);
}

constexpr int kCountColumn = 65;
constexpr int kMarkerColumn = 27;
constexpr uint8_t kMarker = 254;  // ■

// Scanning and reading share the counter of row 18; writing has its own on row 20.
int CountRow(Stage stage) { return stage == Stage::kWriting ? 20 : 18; }

}  // namespace

// Grows from the middle, three columns and one row per side at a time. For 5,2 to 75,20 it starts
// from column 40, row 11, and takes 12 steps: the rows arrive after 9, the columns after 12. The
// last step is the target itself, and there is at least one.
std::vector<WindowRect> ExplodeSteps(const WindowRect& target) {
  const int half_width = (target.right - target.left) / 2;
  const int half_height = (target.bottom - target.top) / 2;
  WindowRect current{target.left + half_width, target.top + half_height, target.right - half_width,
                     target.bottom - half_height};
  std::vector<WindowRect> steps;
  do {
    current.left = Toward(current.left, target.left, 3);
    current.right = Toward(current.right, target.right, 3);
    current.top = Toward(current.top, target.top, 1);
    current.bottom = Toward(current.bottom, target.bottom, 1);
    steps.push_back(current);
  } while (!(current == target));
  return steps;
}

void DrawWindow(Console& console, int left, int top, int right, int bottom, std::string_view title,
                int border_style, int window_mode, int fg, int bg, int /*page*/) {
  // Numbers count by their low byte, so 256 acts as 0 and -1 as 255.
  const WindowRect target{left & 0xFF, top & 0xFF, right & 0xFF, bottom & 0xFF};
  window_mode &= 0xFF;
  const uint8_t attr = Console::Attribute(fg & 0xFF, bg & 0xFF);
  const uint8_t shadow_attr = static_cast<uint8_t>(fg & 15);
  const Border border = BorderOf(border_style & 0xFF);
  // Mode 0 is plain, 1 grows in steps, 2 has a shadow, 3 has both.
  const bool shadow = window_mode > 1;
  if ((window_mode & 1) == 0) {
    DrawOneWindow(console, target, title, border, shadow, attr, shadow_attr);
    return;
  }
  for (const WindowRect& step : ExplodeSteps(target))
    DrawOneWindow(console, step, title, border, shadow, attr, shadow_attr);
}

void ShowStatusScreen(Console& console) {
  // Comes before the labels, because the window's blank inside would wipe them out.
  DrawWindow(console, 5, 2, 75, 20, "", 3, 0, 7, 9, 0);
  // As long as the frame is wide, 73 characters from column 4, so that its ends replace the side
  // lines; it has to change along with the window's columns.
  const std::string separator = "\xC7" + std::string(71, '\xC4') + "\xB6";  // ╟───╢
  for (int row : {6, 8, 14, 16}) console.PrintAt(row, 4, 7, 9, separator);
  console.PrintAt(15, 7, 7, 9, "Other Processes :");
  console.PrintAt(2, 32, 15, 9, "V.O.R.L.A. v: " VORLA_VERSION);
  console.PrintAt(3, 24, 15, 9, "BBS Conference File Listing Utility");
  console.PrintAt(7, 5, 7, 9, "Configuration file in use :");
  console.PrintAt(9, 18, 7, 9, "Processing : ");
  console.PrintAt(10, 18, 7, 9, "File spec  : ");
  console.PrintAt(11, 18, 7, 9, "Description: ");
  console.PrintAt(12, 18, 7, 9, "Dir Header : ");
  console.PrintAt(15, 25, 14, 9, "Initialising WorkSpace....");
  console.PrintAt(18, 14, 14, 9, "Scanning :");
  console.PrintAt(19, 15, 14, 9, "Reading : ");
  console.PrintAt(20, 15, 14, 9, "Writing : ");
  console.PrintAt(18, 50, 14, 9, "Reading Line #:");
  console.PrintAt(20, 50, 14, 9, "Writing Line #:");
  console.Flush();
}

void ShowStage(Console& console, Stage stage) {
  // Shown twice for every block of DIR lines: one change for the three rows.
  static constexpr char kMarked[] = {static_cast<char>(kMarker)};
  // The enum's values are the screen rows, so the cast places each field.
  const auto mark = [stage](Stage s) {
    return Console::Field{static_cast<int>(s), kMarkerColumn,
                          s == stage ? std::string_view(kMarked, 1) : std::string_view(" ")};
  };
  console.PrintFieldsAt({mark(Stage::kScanning), mark(Stage::kReading), mark(Stage::kWriting)}, 14,
                        9);
}

void ClearStageMarker(Console& console, Stage stage) {
  console.PrintAt(static_cast<int>(stage), kMarkerColumn, 14, 9, " ");
}

void ShowLineCount(Console& console, Stage stage, int64_t count) {
  console.PrintNumberAt(CountRow(stage), kCountColumn, 14, 9, count);
}

void ClearLineCount(Console& console, Stage stage, int64_t final_count) {
  // Leaves out the closing blank, which is blank already: 120 takes four blanks, columns 65 to 68.
  // final_count has to be as wide as the widest number shown, or digits stay behind. A count still
  // kept back is settled by PrintAt before the blanks go over it.
  const size_t width = PrintedNumber(final_count).text().size() - 1;
  console.PrintAt(CountRow(stage), kCountColumn, 14, 9, std::string(width, ' '));
}

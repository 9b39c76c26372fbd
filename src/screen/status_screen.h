// The status screen: the framed window with its labels, drawn once at start-up, and the
// value fields the rest of the run writes into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

// A window interior: columns left..right, rows top..bottom (the frame lies one cell outside).
struct WindowRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const WindowRect&) const = default;
};

// The rectangles an exploding window is drawn at, in drawing order: from the first growth
// step out of the centre to the full window (always at least the full window itself).
std::vector<WindowRect> ExplodeSteps(const WindowRect& target);

// Draws a window straight into the console's cells; neither the cursor nor the current
// colours change. Only the low byte of each number is used. border_style: 0 none, 1 single,
// 2 double, 3 double sides with single top and bottom, other values single sides with double
// top and bottom. window_mode: bit 0 explodes the window from its centre, a value above 1
// adds a shadow two columns left of and one row below the frame. The title is shown as
// "[title]" in the top frame line only when its length plus 2 is less than the interior
// width. The attribute is background * 16 + foreground, bit 4 of the foreground becoming the
// blink bit. page selects a video page on the PC and has no counterpart here.
void DrawWindow(Console& console, int left, int top, int right, int bottom, std::string_view title,
                int border_style, int window_mode, int fg, int bg, int page);

// Draws the status window and all labels; leaves the colours at 14 on 9.
void ShowStatusScreen(Console& console);

// The stage markers of rows 18 ("Scanning"), 19 ("Reading") and 20 ("Writing"), at column 27
// in 14 on 9 (these field writes move the cursor and leave the colours at 14 on 9).
enum class Stage { kScanning = 18, kReading = 19, kWriting = 20 };
void ShowStage(Console& console, Stage stage);  // the marker on its row, blanks on the others
void ClearStageMarker(Console& console, Stage stage);  // a blank on that row
// " n " at row 20, column 65 for kWriting (lines written), at row 18 for the other stages
// (lines read).
void ShowLineCount(Console& console, Stage stage, int64_t count);
// Blanks that field over as many columns as the final count's text with its leading blank.
void ClearLineCount(Console& console, Stage stage, int64_t final_count);

// The status screen: the framed window with its labels, drawn once at start-up, and the
// value fields the rest of the run writes into it.
#pragma once

#include <string>
#include <string_view>

#include "dos/console.h"

// Draws a window straight into the console's cells (see the window rules in the .cc).
void DrawWindow(Console& console, int left, int top, int right, int bottom,
                std::string_view title, int border_style, int window_mode, int fg, int bg,
                int page);

// Draws the status window and all labels; leaves the colours at 14 on 9.
void ShowStatusScreen(Console& console);

// The stage markers of rows 18 ("Scanning"), 19 ("Reading") and 20 ("Writing").
enum class Stage { kScanning = 18, kReading = 19, kWriting = 20 };
void ShowStage(Console& console, Stage stage);  // the marker on its row, blanks on the others
void ClearStageMarker(Console& console, Stage stage);  // a blank on that row
// " n " at row 18 (lines read) or row 20 (lines written), column 65.
void ShowLineCount(Console& console, Stage stage, int64_t count);
void ClearLineCount(Console& console, Stage stage, int64_t final_count);

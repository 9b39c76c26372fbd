// What the operator sees of the console: on a terminal the 25 x 80 cells drawn with VT/ANSI
// sequences; anywhere else (cron, a pipe, a file) only the run's message lines as plain text.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/terminal_renderer.h"

// The display for output file descriptor fd: the terminal display when fd is a terminal
// (and TERM is not "dumb"), otherwise the plain display. mono, or a non-empty NO_COLOR in the
// environment, draws without colours.
std::unique_ptr<Display> MakeConsoleDisplay(int fd, bool mono);

// Writes each message line to fd as UTF-8 text ended by LF; nothing of the screen.
std::unique_ptr<Display> MakePlainDisplay(int fd);

enum class SignalHandling { kInstall, kLeave };

struct TerminalOptions {
  ColourMode colours = ColourMode::kColour;
  int rows = 0, cols = 0;  // the terminal's size; 0 asks the terminal (and follows resizes)
  std::function<std::chrono::steady_clock::time_point()> now;  // empty: the steady clock
  // kInstall: Ctrl-C, SIGTERM and SIGQUIT restore the terminal before the process dies;
  // Ctrl-Z restores it while the process is stopped.
  SignalHandling signals = SignalHandling::kInstall;
};

// Draws the console on the terminal at fd: at most one frame per kFrameInterval (the changes
// in between are drawn with the next frame), and a last one at Finish, which leaves the
// cursor below the last text written. The terminal is restored on every way out.
std::unique_ptr<Display> MakeTerminalDisplay(int fd, TerminalOptions options);

inline constexpr std::chrono::milliseconds kFrameInterval{33};

// The console's displays: VT/ANSI drawing on a terminal, plain message lines elsewhere.
#include "run/console_display.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the display is gone; the run goes on without it
    data += n;
    size -= static_cast<size_t>(n);
  }
}

class PlainDisplay : public Display {
 public:
  explicit PlainDisplay(int fd) : fd_(fd) {}
  void Changed(const CellGrid&, int, int, bool) override {}
  bool FrameDue() override { return false; }
  void MessageLine(std::string_view text) override {
    std::string line = Cp437ToUtf8(text);
    line += '\n';
    WriteAll(fd_, line.data(), line.size());
  }
  void Finish(const CellGrid&, int, int) override {}

 private:
  int fd_;
};

// Signal handlers see only these: the terminal to restore, whether its size changed, and
// whether what it shows is no longer ours (after a suspension) and must be drawn afresh.
volatile sig_atomic_t g_restore_fd = -1;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_redraw = 0;
// Normal colours, line wrap and cursor back on, the cursor below the screen's 25 rows.
constexpr char kSignalRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n";
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGQUIT};

void RestoreTerminalFromSignal() {
  const int fd = g_restore_fd;
  if (fd >= 0) {
    const ssize_t n = ::write(fd, kSignalRestore, sizeof kSignalRestore - 1);
    (void)n;
  }
}

extern "C" void RestoreTerminalAndDie(int sig) {
  RestoreTerminalFromSignal();
  // The handler was reset to the default on entry: the signal now ends the process as usual.
  ::raise(sig);
}

// Ctrl-Z: the shell gets a usable terminal while the run is stopped; once continued, the
// next frame draws the whole screen again.
extern "C" void SuspendTerminal(int) {
  const int saved_errno = errno;
  RestoreTerminalFromSignal();
  struct sigaction ours {
  }, stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &ours);
  ::raise(SIGTSTP);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &pending, nullptr);  // stops here until continued
  ::sigaction(SIGTSTP, &ours, nullptr);
  g_redraw = 1;
  errno = saved_errno;
}

extern "C" void NoteResize(int) { g_resized = 1; }

void AskSize(int fd, int& rows, int& cols) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = kScreenRows;
    cols = kScreenCols;
  }
}

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(int fd, TerminalOptions options)
      : fd_(fd),
        now_(std::move(options.now)),
        follow_size_(options.rows <= 0 || options.cols <= 0),
        renderer_(options.colours, options.rows, options.cols) {
    if (follow_size_) {
      int rows, cols;
      AskSize(fd_, rows, cols);
      renderer_.Resize(rows, cols);
    }
    out_.reserve(16384);
    if (options.signals == SignalHandling::kInstall) InstallHandlers();
  }

  ~TerminalDisplay() override {
    if (finished_) return;
    // Ended without a last frame (the run threw past its driver): leave the terminal usable.
    if (drawn_) {
      out_.clear();
      renderer_.Leave(kScreenRows + 1, out_);
      WriteAll(fd_, out_.data(), out_.size());
    }
    RemoveHandlers();
  }

  void Changed(const CellGrid& cells, int cursor_row, int cursor_col,
               bool cursor_visible) override {
    if (finished_) return;
    const auto now = Now();
    if (drawn_ && now - last_frame_ < kFrameInterval) return;
    last_frame_ = now;
    Draw(cells, cursor_row, cursor_col, cursor_visible);
  }

  bool FrameDue() override {
    return !finished_ && (!drawn_ || Now() - last_frame_ >= kFrameInterval);
  }

  void Flush(const CellGrid& cells, int cursor_row, int cursor_col, bool cursor_visible) override {
    if (finished_) return;
    last_frame_ = Now();
    Draw(cells, cursor_row, cursor_col, cursor_visible);
  }

  // Message lines are in the cells already.
  void MessageLine(std::string_view) override {}

  void Finish(const CellGrid& cells, int cursor_row, int cursor_col) override {
    if (finished_) return;
    Draw(cells, cursor_row, cursor_col, false);
    out_.clear();
    // Below the last text: a cursor left after text on its row moves to the next one.
    renderer_.Leave(cursor_col > 1 ? cursor_row + 1 : cursor_row, out_);
    WriteAll(fd_, out_.data(), out_.size());
    finished_ = true;
    RemoveHandlers();
  }

 private:
  // Read on every change of the console, so the coarse clock: its few milliseconds of
  // resolution are plenty for the frame interval, and reading it costs next to nothing.
  std::chrono::steady_clock::time_point Now() const {
    if (now_) return now_();
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) +
                                                 std::chrono::nanoseconds(ts.tv_nsec));
  }

  void Draw(const CellGrid& cells, int cursor_row, int cursor_col, bool cursor_visible) {
    if (follow_size_ && g_resized) {
      g_resized = 0;
      int rows, cols;
      AskSize(fd_, rows, cols);
      renderer_.Resize(rows, cols);
    }
    if (g_redraw) {
      g_redraw = 0;
      renderer_.Redraw();
    }
    out_.clear();
    renderer_.Frame(cells, cursor_row, cursor_col, cursor_visible, out_);
    WriteAll(fd_, out_.data(), out_.size());
    drawn_ = true;
  }

  void InstallHandlers() {
    g_restore_fd = fd_;
    struct sigaction stop {};
    stop.sa_handler = RestoreTerminalAndDie;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
      struct sigaction old {};
      ::sigaction(kStopSignals[i], nullptr, &old);
      if (old.sa_handler == SIG_IGN) continue;  // started ignoring it (nohup, &): keep so
      ::sigaction(kStopSignals[i], &stop, &old_stop_[i]);
      installed_[i] = true;
    }
    struct sigaction old_suspend {};
    ::sigaction(SIGTSTP, nullptr, &old_suspend);
    if (old_suspend.sa_handler != SIG_IGN) {
      struct sigaction suspend {};
      suspend.sa_handler = SuspendTerminal;
      sigemptyset(&suspend.sa_mask);
      suspend.sa_flags = SA_RESTART;
      ::sigaction(SIGTSTP, &suspend, &old_suspend_);
      suspend_installed_ = true;
    }
    if (follow_size_) {
      struct sigaction resize {};
      resize.sa_handler = NoteResize;
      sigemptyset(&resize.sa_mask);
      resize.sa_flags = SA_RESTART;
      ::sigaction(SIGWINCH, &resize, &old_resize_);
      resize_installed_ = true;
    }
  }

  void RemoveHandlers() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
      if (installed_[i]) ::sigaction(kStopSignals[i], &old_stop_[i], nullptr);
      installed_[i] = false;
    }
    if (suspend_installed_) ::sigaction(SIGTSTP, &old_suspend_, nullptr);
    suspend_installed_ = false;
    if (resize_installed_) ::sigaction(SIGWINCH, &old_resize_, nullptr);
    resize_installed_ = false;
    if (g_restore_fd == fd_) g_restore_fd = -1;
  }

  int fd_;
  std::function<std::chrono::steady_clock::time_point()> now_;
  bool follow_size_;
  TerminalRenderer renderer_;
  std::string out_;
  std::chrono::steady_clock::time_point last_frame_{};
  bool drawn_ = false;
  bool finished_ = false;
  struct sigaction old_stop_[std::size(kStopSignals)]{};
  bool installed_[std::size(kStopSignals)] = {};
  struct sigaction old_suspend_ {};
  bool suspend_installed_ = false;
  struct sigaction old_resize_ {};
  bool resize_installed_ = false;
};

}  // namespace

std::string WithVisibleControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += Cp437Glyph(byte);
    } else {
      out += c;
    }
  }
  return out;
}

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

std::unique_ptr<Display> MakePlainDisplay(int fd) { return std::make_unique<PlainDisplay>(fd); }

std::unique_ptr<Display> MakeTerminalDisplay(int fd, TerminalOptions options) {
  return std::make_unique<TerminalDisplay>(fd, std::move(options));
}

std::unique_ptr<Display> MakeConsoleDisplay(int fd, bool mono) {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') mono = true;
  const char* term = std::getenv("TERM");
  if (!::isatty(fd) || (term != nullptr && std::strcmp(term, "dumb") == 0))
    return MakePlainDisplay(fd);
  TerminalOptions options;
  options.colours = mono ? ColourMode::kMono : ColourMode::kColour;
  return MakeTerminalDisplay(fd, std::move(options));
}

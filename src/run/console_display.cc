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

// Code page 437 as the PC shows it: the control codes are glyphs too.
constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// One character of kCp437 as UTF-8. The bytes are not null-terminated, so size has to be used with
// them.
struct Utf8Glyph {
  char bytes[4];
  uint8_t size;
};

// Handles code points up to 0xFFFF, which covers the whole table. 0x2554 takes the last branch and
// becomes E2 95 94: the top 4 bits, then twice 6 bits.
constexpr Utf8Glyph EncodeUtf8(char32_t c) {
  Utf8Glyph g{};
  if (c < 0x80) {
    g.bytes[0] = static_cast<char>(c);
    g.size = 1;
  } else if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 2;
  } else {
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.size = 3;
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> MakeGlyphs() {
  std::array<Utf8Glyph, 256> glyphs{};
  for (int i = 0; i < 256; ++i) glyphs[i] = EncodeUtf8(kCp437[i]);
  return glyphs;
}

// Built at compile time, so drawing a cell costs one table lookup and no encoding.
constexpr std::array<Utf8Glyph, 256> kGlyphs = MakeGlyphs();

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the terminal's
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kNormalAttr = 0x07;  // grey on black: the terminal's own colours

// Mono shows brightness and reverse video only: bright for a bright foreground, reverse for
// dark text on a grey (or any coloured) background.
int MonoKey(uint8_t attr) {
  // The background has three bits; bit 7 is blinking, which mono leaves out. 0x1F gives 1
  // (bright), 0x70 and 0x10 give 2 (reverse).
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  const bool bright = (fg & 8) != 0;
  const bool reverse = bg == 7 || (fg == 0 && bg != 0);
  return (bright ? 1 : 0) | (reverse ? 2 : 0);
}

// Takes numbers from 0 up. The digits come out last first and are appended backwards; the do loop
// makes 0 print as "0".
void AppendNumber(int n, std::string& out) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// Goes on after a short write until everything is out, and repeats a write that a signal
// interrupted before it wrote anything.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the display is gone; the run goes on without it
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Ignores the cells and prints message lines only, as UTF-8, so that redirected output holds no
// escape sequences.
class PlainDisplay : public Display {
 public:
  explicit PlainDisplay(int fd) : fd_(fd) {}
  void Changed(const CellGrid&, int, int, bool) override {}
  bool FrameDue() override { return false; }
  void MessageLine(std::string_view text) override {
    std::string line = Cp437ToUtf8(text);
    // Added after the conversion, which would turn a newline into the glyph 0x25D9.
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
// Set by the handlers and cleared by Draw, which does the actual work outside signal context.
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_redraw = 0;
// Normal colours, line wrap and cursor back on, the cursor below the screen's 25 rows.
constexpr char kSignalRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n";
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGQUIT};

// Restricted to write, which may be called in a signal handler. The size leaves out the
// terminating null, and an fd of -1 means no terminal display is active.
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
  // The calls below may change errno, which the interrupted code could be about to read.
  const int saved_errno = errno;
  RestoreTerminalFromSignal();
  struct sigaction ours {
  }, stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &ours);
  ::raise(SIGTSTP);
  // SIGTSTP is blocked while its own handler runs, so the raise above only leaves it pending.
  // Unblocking delivers it with the default action, and that stops the process at this point.
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &pending, nullptr);  // stops here until continued
  ::sigaction(SIGTSTP, &ours, nullptr);
  g_redraw = 1;
  errno = saved_errno;
}

extern "C" void NoteResize(int) { g_resized = 1; }

// A terminal that reports zero rows or columns is treated like one that cannot be asked: the full
// screen size is assumed.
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

// Draws the cells through a TerminalRenderer, at most one frame per kFrameInterval except for
// Flush and Finish. It holds the signal handlers from construction until Finish or the destructor,
// and after Finish the other calls do nothing.
class TerminalDisplay : public Display {
 public:
  TerminalDisplay(int fd, TerminalOptions options)
      : fd_(fd),
        now_(std::move(options.now)),
        follow_size_(options.rows <= 0 || options.cols <= 0),
        renderer_(options.colours, options.rows, options.cols) {
    // Without a fixed size the terminal's own is used, and Draw follows later changes of it.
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
      // Leave is given a row below the screen, so the shell's prompt does not land on the drawn
      // text. With nothing drawn, the terminal needs no restoring.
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
    // A change inside the interval is dropped, not queued. Nothing is lost by that, since every
    // call brings the whole grid and a later Changed, Flush or Finish draws the difference.
    if (drawn_ && now - last_frame_ < kFrameInterval) return;
    last_frame_ = now;
    Draw(cells, cursor_row, cursor_col, cursor_visible);
  }

  bool FrameDue() override {
    // The same test as in Changed, so a caller can find out beforehand whether a frame would be
    // drawn.
    return !finished_ && (!drawn_ || Now() - last_frame_ >= kFrameInterval);
  }

  void Flush(const CellGrid& cells, int cursor_row, int cursor_col, bool cursor_visible) override {
    if (finished_) return;
    // Draws at once whatever the interval, and starts a new interval for Changed.
    last_frame_ = Now();
    Draw(cells, cursor_row, cursor_col, cursor_visible);
  }

  // Message lines are in the cells already.
  void MessageLine(std::string_view) override {}

  void Finish(const CellGrid& cells, int cursor_row, int cursor_col) override {
    if (finished_) return;
    // Shows the final cells even if the last changes fell inside the interval; the cursor stays
    // hidden until Leave turns it on again.
    Draw(cells, cursor_row, cursor_col, false);
    out_.clear();
    // Below the last text: a cursor left after text on its row moves to the next one.
    renderer_.Leave(cursor_col > 1 ? cursor_row + 1 : cursor_row, out_);
    WriteAll(fd_, out_.data(), out_.size());
    // The handlers go only after the terminal is restored, so a stop signal arriving before that
    // still leaves it usable.
    finished_ = true;
    RemoveHandlers();
  }

 private:
  // Read on every change of the console, so the coarse clock: its few milliseconds of
  // resolution are plenty for the frame interval, and reading it costs next to nothing.
  std::chrono::steady_clock::time_point Now() const {
    // A clock given in the options replaces the system's, which lets a caller control the frame
    // timing.
    if (now_) return now_();
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) +
                                                 std::chrono::nanoseconds(ts.tv_nsec));
  }

  void Draw(const CellGrid& cells, int cursor_row, int cursor_col, bool cursor_visible) {
    if (follow_size_ && g_resized) {
      // Cleared before the size is asked: a resize arriving in between sets it again and is
      // handled by the next frame.
      g_resized = 0;
      int rows, cols;
      AskSize(fd_, rows, cols);
      renderer_.Resize(rows, cols);
    }
    // After a suspension the shell has written to the screen, so what the renderer remembers of it
    // no longer holds.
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
    // Set before any handler is installed, so that one running early already finds the terminal to
    // restore.
    g_restore_fd = fd_;
    struct sigaction stop {};
    stop.sa_handler = RestoreTerminalAndDie;
    sigemptyset(&stop.sa_mask);
    // Resets the action to the default on entry, which RestoreTerminalAndDie needs for its raise
    // to end the process.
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
    // As with the stop signals, an ignored SIGTSTP stays ignored.
    if (old_suspend.sa_handler != SIG_IGN) {
      struct sigaction suspend {};
      suspend.sa_handler = SuspendTerminal;
      sigemptyset(&suspend.sa_mask);
      // Lets system calls interrupted by a suspension resume where the system supports it, instead
      // of failing with EINTR.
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

  // Puts back only the handlers this display replaced; the cleared flags make a second call
  // harmless.
  void RemoveHandlers() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
      if (installed_[i]) ::sigaction(kStopSignals[i], &old_stop_[i], nullptr);
      installed_[i] = false;
    }
    if (suspend_installed_) ::sigaction(SIGTSTP, &old_suspend_, nullptr);
    suspend_installed_ = false;
    if (resize_installed_) ::sigaction(SIGWINCH, &old_resize_, nullptr);
    resize_installed_ = false;
    // Left alone if another display has meanwhile registered its own terminal.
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
  // An entry is meaningful only where installed_ has the same index set.
  struct sigaction old_stop_[std::size(kStopSignals)]{};
  bool installed_[std::size(kStopSignals)] = {};
  struct sigaction old_suspend_ {};
  bool suspend_installed_ = false;
  struct sigaction old_resize_ {};
  bool resize_installed_ = false;
};

}  // namespace

// The view points into the static table and stays valid for the whole run.
std::string_view Cp437Glyph(uint8_t ch) {
  return std::string_view(kGlyphs[ch].bytes, kGlyphs[ch].size);
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += Cp437Glyph(static_cast<uint8_t>(c));
  return out;
}

// Replaces only the bytes below 0x20 and 0x7F by their glyphs. Bytes from 0x80 up pass unchanged,
// so text already in UTF-8 survives, which Cp437ToUtf8 would garble.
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

// After a change of size the terminal may have moved or cut its contents, so comparing with shown_
// would miss cells; the next frame starts from a cleared screen.
void TerminalRenderer::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  full_redraw_ = true;
}

void TerminalRenderer::Redraw() { full_redraw_ = true; }

// Attributes with equal keys look the same on this terminal. In mono many share a key, and changes
// among them cause no output.
int TerminalRenderer::Key(uint8_t attr) const {
  return colours_ == ColourMode::kMono ? MonoKey(attr) : attr;
}

void TerminalRenderer::AppendAttr(uint8_t attr, std::string& out) {
  const int key = Key(attr);
  if (key == attr_) return;
  // Holds the key, not the attribute, of what the terminal is currently set to.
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
  // The leading 0 clears what the last attribute left behind, such as blinking. 0x1F has
  // foreground 15 and background 1, which gives 97 and 44, so the sequence is ESC[0;97;44m.
  out += "\x1b[0;";
  if (attr & 0x80) out += "5;";
  AppendNumber((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7], out);
  out += ';';
  AppendNumber(40 + kAnsiColour[bg], out);
  out += 'm';
}

void TerminalRenderer::AppendMove(int row, int col, std::string& out) {
  // Neighbouring cells need no move, since the terminal's cursor advances by itself. A row_ or
  // col_ of 0 stands for an unknown position and forces one.
  if (row == row_ && col == col_) return;
  out += "\x1b[";
  AppendNumber(row, out);
  out += ';';
  AppendNumber(col, out);
  out += 'H';
  row_ = row;
  col_ = col;
}

// Appends only the difference between the cells and shown_, the renderer's record of what the
// terminal displays. An unchanged frame adds nothing to out, so nothing is sent.
void TerminalRenderer::Frame(const CellGrid& cells, int cursor_row, int cursor_col,
                             bool cursor_visible, std::string& out) {
  const size_t start = out.size();
  const int rows = std::min(rows_, kScreenRows);
  const int cols = std::min(cols_, kScreenCols);
  // Hides the cursor before the first output of a frame, so it is not seen jumping across the
  // changed cells; called again, it does nothing.
  auto begin_drawing = [&] {
    if (out.size() != start) return;
    out += "\x1b[?25l";
    cursor_shown_ = false;
  };
  if (full_redraw_) {
    begin_drawing();
    // A cleared terminal shows blanks in its own colours; the cells are drawn over them.
    out += "\x1b[?7l\x1b[0m\x1b[2J";
    // These must match the sequence just sent: normal colours, blanks everywhere, and a cursor
    // whose position is not known.
    attr_ = Key(kNormalAttr);
    row_ = col_ = 0;
    for (auto& row : shown_) row.fill(Cell{' ', kNormalAttr});
    full_redraw_ = false;
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = cells[r][c];
      Cell& shown = shown_[r][c];
      // A cell counts as unchanged when it would look the same, even if its attribute differs.
      if (cell.ch == shown.ch && Key(cell.attr) == Key(shown.attr)) continue;
      begin_drawing();
      AppendMove(r + 1, c + 1, out);
      AppendAttr(cell.attr, out);
      out += Cp437Glyph(cell.ch);
      // Recorded once its output is appended. On an 80-column terminal, a cell in column 10 leaves
      // the cursor in column 11, while one in column 80 makes the position unknown.
      shown = cell;
      // Line wrap is off: at the last column the terminal's cursor stays where it is.
      col_ = c + 1 < cols_ ? c + 2 : 0;
    }
  }

  // A cursor past the right edge is shown in the last visible column: 81 becomes 80. One on a row
  // the terminal lacks is not shown at all.
  const int show_col = std::min({cursor_col, kScreenCols, cols_});
  const bool show = cursor_visible && cursor_row >= 1 && cursor_row <= rows && show_col >= 1;
  // When cells were drawn, out has grown and the cursor must be placed anew; otherwise only a
  // change of the cursor itself needs output.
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
  // Undoes what the frames set: the colours and the line wrap they turned off.
  out += "\x1b[0m\x1b[?7h";
  attr_ = Key(kNormalAttr);
  if (row <= rows_) {
    AppendMove(std::max(row, 1), 1, out);
  } else {
    // The row lies below the terminal, so the newline on its last row scrolls the screen up by one
    // and frees an empty line.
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
  // A NO_COLOR that is set but empty does not count.
  if (no_color != nullptr && *no_color != '\0') mono = true;
  const char* term = std::getenv("TERM");
  // Anything that is no terminal, such as a file or a pipe, gets plain lines, as does a "dumb"
  // one, which cannot follow the escape sequences. An unset TERM does not rule out drawing.
  if (!::isatty(fd) || (term != nullptr && std::strcmp(term, "dumb") == 0))
    return MakePlainDisplay(fd);
  TerminalOptions options;
  options.colours = mono ? ColourMode::kMono : ColourMode::kColour;
  return MakeTerminalDisplay(fd, std::move(options));
}

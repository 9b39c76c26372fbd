#include "screen/terminal_display.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "screen/cp437.h"

namespace {

// Writes all bytes; the display being gone does not stop the run, which goes on without
// it: the first failure is kept in *failure for the end of the run.
void WriteAll(int fd, const char* data, size_t size, int* failure) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (*failure == 0) *failure = n < 0 ? errno : EIO;
      return;
    }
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
    WriteAll(fd_, line.data(), line.size(), &write_failure_);
  }
  void Finish(const CellGrid&, int, int) override {}
  int WriteFailure() const override { return write_failure_; }

 private:
  int fd_;
  int write_failure_ = 0;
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
      WriteAll(fd_, out_.data(), out_.size(), &write_failure_);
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

  int WriteFailure() const override { return write_failure_; }

  void Finish(const CellGrid& cells, int cursor_row, int cursor_col) override {
    if (finished_) return;
    Draw(cells, cursor_row, cursor_col, false);
    out_.clear();
    // Below the last text: a cursor left after text on its row moves to the next one.
    renderer_.Leave(cursor_col > 1 ? cursor_row + 1 : cursor_row, out_);
    WriteAll(fd_, out_.data(), out_.size(), &write_failure_);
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
    WriteAll(fd_, out_.data(), out_.size(), &write_failure_);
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
  int write_failure_ = 0;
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

/*
 * Runs displays against a pipe and checks the bytes they write, mostly by feeding them to a
 * VtScreen that plays the terminal. A test draws on a Console, drains the pipe and compares the
 * emulated screen with the console's cells. Time comes from a variable where throttling is tested,
 * so no test waits for a frame. Signals are raised in forked children, because they end or stop
 * the process. The last tests cover the display made for output that is no terminal, which writes
 * message lines alone and remembers a failed write.
 */
#include "screen/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/status_screen.h"
#include "support/displays.h"
#include "support/vt_screen.h"

namespace {

// The read end of a pipe, drained without blocking.
struct Pipe {
  Pipe() {
    EXPECT_EQ(0, ::pipe(fds));
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  std::string Drain() {
    std::string all;
    char buffer[4096];
    // The read end does not block, so an empty pipe returns -1 and ends the loop although the
    // write end is still open.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
  }
  int fds[2];
};

TEST(TerminalDisplayTest, ThrottlesFramesAndDrawsTheLastAtFinish) {
  Pipe pipe;
  std::chrono::steady_clock::time_point now{};
  TerminalOptions options;
  options.rows = 25;
  options.cols = 80;
  // The clock reads the local variable by reference, so time moves just when the test adds to it.
  options.now = [&now] { return now; };
  options.signals = SignalHandling::kLeave;
  auto display = MakeTerminalDisplay(pipe.fds[1], options);
  Console console(*display);
  VtScreen vt(25, 80);

  console.Clear();  // the first change is drawn at once
  vt.Feed(pipe.Drain());
  DrawWindow(console, 5, 2, 75, 20, "", 3, 0, 7, 9, 0);
  EXPECT_EQ("", pipe.Drain());  // within one frame interval
  ShowStatusScreen(console);    // a complete screen is shown at once
  vt.Feed(pipe.Drain());
  ExpectShows(console, vt);
  for (int n = 1; n <= 1000; ++n) ShowLineCount(console, Stage::kReading, n);
  EXPECT_EQ("", pipe.Drain());
  // One interval makes a frame due, but nothing is written until the next change; that frame then
  // carries count 1001 in place of the thousand held back.
  now += kFrameInterval;
  ShowLineCount(console, Stage::kReading, 1001);
  vt.Feed(pipe.Drain());
  ExpectShows(console, vt);

  console.SetColours(7, 0);
  console.Clear();
  console.Message(" Thank you for using VORLA v:3.60 ");
  // The clock has stood still since the last frame, so the cleared screen and the message wait for
  // Finish.
  EXPECT_EQ("", pipe.Drain());
  console.Finish();
  vt.Feed(pipe.Drain());
  ExpectShows(console, vt);
  EXPECT_EQ(2, vt.row);  // below the goodbye line
  EXPECT_EQ(1, vt.col);
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_TRUE(vt.wrap);
  EXPECT_EQ("0", vt.current);
  // A second Finish must write nothing, or the terminal would be restored twice.
  console.Finish();
  EXPECT_EQ("", pipe.Drain());
}

TEST(TerminalDisplayTest, LeavesTheTerminalSaneWhenEndedWithoutFinish) {
  Pipe pipe;
  TerminalOptions options;
  options.rows = 30;
  options.cols = 80;
  options.signals = SignalHandling::kLeave;
  VtScreen vt(30, 80);
  {
    // The display goes out of scope without Finish, so its destructor has to restore the terminal.
    auto display = MakeTerminalDisplay(pipe.fds[1], options);
    Console console(*display);
    ShowStatusScreen(console);
  }
  vt.Feed(pipe.Drain());
  EXPECT_TRUE(vt.faults.empty());
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_TRUE(vt.wrap);
  // The terminal has 30 rows and the screen takes 25, which leaves row 26 as the first free line.
  EXPECT_EQ(26, vt.row);
}

TEST(TerminalDisplayTest, StopSignalsRestoreTheTerminalAndStillEndTheProcess) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(testing::Message() << "signal " << sig);
    Pipe pipe;
    // The signal has to end a process, so a child takes it and the test reads how it died.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TerminalOptions options;
      options.rows = 25;
      options.cols = 80;
      auto display = MakeTerminalDisplay(pipe.fds[1], options);
      Console console(*display);
      ShowStatusScreen(console);
      ::raise(sig);
      ::_exit(0);  // not reached when the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // An ordinary exit fails here: after restoring the terminal, the signal must still end the
    // child, so that its parent sees the true cause.
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(sig, WTERMSIG(status));
    }
    VtScreen vt(25, 80);
    // The pipe is read after the child has ended, so all its output must fit in the pipe's buffer;
    // otherwise the child would block and waitpid would not return.
    vt.Feed(pipe.Drain());
    EXPECT_TRUE(vt.faults.empty());
    EXPECT_FALSE(vt.sgr[0][3] == "0");  // the status screen had been drawn
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_TRUE(vt.wrap);
    EXPECT_EQ("0", vt.current);
  }
}

TEST(TerminalDisplayTest, SuspensionRestoresTheTerminalAndContinuingDrawsAfresh) {
  Pipe pipe;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);  // a group of its own with its parent outside: Ctrl-Z may stop it
    TerminalOptions options;
    options.rows = 25;
    options.cols = 80;
    auto display = MakeTerminalDisplay(pipe.fds[1], options);
    Console console(*display);
    ShowStatusScreen(console);
    ::raise(SIGTSTP);
    // Runs once SIGCONT has resumed the child; no cell has changed since, so the redraw comes from
    // the suspension alone.
    console.Flush();
    console.Finish();
    ::_exit(0);
  }
  int status = 0;
  // WUNTRACED makes waitpid return for a child that has stopped, not just for one that has ended.
  ASSERT_EQ(child, ::waitpid(child, &status, WUNTRACED));
  ASSERT_TRUE(WIFSTOPPED(status));
  const std::string stopped = pipe.Drain();
  EXPECT_NE(std::string::npos, stopped.find("V.O.R.L.A. v: 3.60"));
  // In order: colours reset, wrapping on, cursor shown, move to row 25, new line. The shell's
  // prompt thus starts below the screen.
  EXPECT_TRUE(stopped.ends_with("\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n")) << stopped;
  ::kill(child, SIGCONT);
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string continued = pipe.Drain();
  // Continuing hides the cursor, turns wrapping off, resets the colours and clears the screen
  // before drawing, since the terminal may show other output by then.
  EXPECT_TRUE(continued.starts_with("\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J")) << continued;
  EXPECT_NE(std::string::npos, continued.find("V.O.R.L.A. v: 3.60"));
}

TEST(PlainDisplayTest, WritesOnlyTheMessageLines) {
  Pipe pipe;
  for (bool mono : {false, true}) {
    auto display = MakeConsoleDisplay(pipe.fds[1], mono);  // a pipe is no terminal
    Console console(*display);
    console.Clear();
    ShowStatusScreen(console);
    console.PrintAt(15, 25, 14, 9, "Processing Directory Listings     ");
    console.Message("File Not found");
    console.SetColours(7, 0);
    console.Clear();
    console.Message(" Thank you for using VORLA v:3.60 ");
    console.Message("Unable to Find C:\\\x1b[2JX");
    console.Finish();
  }
  // The escape byte in the last message becomes an arrow, so "[2J" stays visible text and does not
  // clear a terminal.
  const std::string lines =
      "File Not found\n Thank you for using VORLA v:3.60 \nUnable to Find C:\\\u2190[2JX\n";
  EXPECT_EQ(lines + lines, pipe.Drain());
}

}  // namespace

TEST(PlainDisplayTest, KeepsTheFirstWriteThatFailed) {
  // Opening /dev/full succeeds, but each write to it fails with ENOSPC.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::unique_ptr<Display> display = MakeConsoleDisplay(fd, false);
  EXPECT_EQ(0, display->WriteFailure());
  display->MessageLine("Program terminated abnormally!!");
  // MessageLine does not report the error itself; the caller has to ask WriteFailure, which gives
  // 0 until a write fails.
  EXPECT_EQ(ENOSPC, display->WriteFailure());
  ::close(fd);
}

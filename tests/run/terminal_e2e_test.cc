// The real binary in a real terminal: tmux runs it in an 80 x 25 pane, records what it
// writes there, and shows the screen it drew.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run/run_fixture.h"
#include "screen/cp437.h"
#include "screen/terminal_display.h"
#include "support/e2e.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// A tmux server of our own (its own socket, no configuration file), killed at the end.
class Tmux {
 public:
  Tmux() {
    std::string pattern = "/tmp/vorla-tmux-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    socket_ = dir_ + "/socket";
  }
  ~Tmux() {
    Run("kill-server");
    std::remove(socket_.c_str());
    ::rmdir(dir_.c_str());
  }
  std::string Run(const std::string& args) const {
    return CommandOutput("tmux -S " + Quoted(socket_) + " -f /dev/null " + args + " 2>&1");
  }
  // An 80 x 25 pane running the shell command; it stays open afterwards.
  void NewPane(const std::string& name, const std::string& command) const {
    Run("new-session -d -x 80 -y 25 -s " + name + " " + Quoted(command + "; sleep 600"));
  }
  std::vector<std::string> Capture(const std::string& name) const {
    std::vector<std::string> lines;
    const std::string text = Run("capture-pane -p -t " + name);
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    lines.resize(25);
    return lines;
  }

 private:
  std::string dir_, socket_;
};

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The text of a captured line from a column on (counted from 1), by characters.
std::string FromColumn(const std::string& utf8_line, int col) {
  size_t at = 0;
  for (int c = 1; c < col && at < utf8_line.size(); ++c) {
    ++at;
    while (at < utf8_line.size() && (static_cast<unsigned char>(utf8_line[at]) & 0xC0) == 0x80)
      ++at;
  }
  return utf8_line.substr(at);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Every SGR sequence of a byte stream is one of normal, bright and reverse.
bool OnlyMonoAttributes(const std::string& bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    if (end >= bytes.size()) return false;
    if (bytes[end] != 'm') continue;
    const std::string params = bytes.substr(at + 2, end - at - 2);
    if (params != "0" && params != "0;1" && params != "0;7" && params != "0;1;7") return false;
  }
  return true;
}

class TerminalEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "tmux is not installed (apt-get install tmux): the real-terminal test "
                      "is skipped";
    tree_.Write("VORLA.CNF", ConfigBytes{}.Bytes());
    tree_.Write("CNAMES.@@@", std::string("\x03\x02", 2));
    tree_.Write("CONF.VRL", "");
  }

  // Runs the binary in a pane and waits for its end; the bytes it wrote to the terminal are
  // recorded in SCREEN.REC, its exit status in STATUS.
  void RunInPane(const std::string& name, const std::string& environment,
                 const std::string& args = "") {
    tree_.Write("STATUS", "");
    std::remove((tree_.dir() + "/STATUS").c_str());
    tmux_.NewPane(name, "cd " + Quoted(tree_.dir()) +
                            " && while [ ! -e GO ]; do sleep 0.02; done; env " + environment + " " +
                            Quoted(VORLA_BINARY) + " " + args + "; echo $? > STATUS");
    tmux_.Run("pipe-pane -o -t " + name + " " +
              Quoted("cat > " + Quoted(tree_.dir() + "/SCREEN.REC")));
    tree_.Write("GO", "");
    ASSERT_TRUE(WaitFor([&] {
      return tree_.Read("STATUS") != "<missing>" && !tree_.Read("STATUS").empty();
    })) << "the run did not end";
    std::remove((tree_.dir() + "/GO").c_str());
    EXPECT_EQ("0\n", tree_.Read("STATUS"));
    // The terminal may still be taking in the last bytes: wait for the goodbye frame.
    EXPECT_TRUE(WaitFor([&] {
      const std::string recording = tree_.Read("SCREEN.REC");
      const size_t goodbye = recording.find("Thank you for using");
      return goodbye != std::string::npos &&
             recording.find("\x1b[?25h", goodbye) != std::string::npos &&
             tmux_.Capture(name)[0].find("Thank you for using") != std::string::npos;
    })) << "the goodbye frame did not arrive";
    tmux_.Run("pipe-pane -t " + name);  // closes the recording
  }

  E2eTree tree_;
  Tmux tmux_;
};

TEST_F(TerminalEndToEndTest, StatusScreenLabelsAndGoodbyeLine) {
  RunInPane("run", "-u NO_COLOR");
  // The run ends on the cleared screen with the goodbye line and the cursor below it.
  const std::vector<std::string> end = tmux_.Capture("run");
  EXPECT_EQ(" Thank you for using VORLA v:3.60", end[0]);
  for (int row = 2; row <= 25; ++row) EXPECT_EQ("", end[row - 1]) << "row " << row;
  EXPECT_EQ("0 1 1",
            tmux_.Run("display -p -t run '#{cursor_x} #{cursor_y} #{cursor_flag}'").substr(0, 5));

  // What the terminal showed while the status screen stood: the recording up to the frame
  // after the one that drew it, played again in a fresh pane.
  const std::string recording = tree_.Read("SCREEN.REC");
  const size_t title = recording.find("V.O.R.L.A. v: 3.60");
  ASSERT_NE(std::string::npos, title) << "the status screen was never drawn";
  tree_.Write("STATUS.REC", recording.substr(0, recording.find("\x1b[?25l", title)));
  tmux_.NewPane("replay", "cd " + Quoted(tree_.dir()) + " && stty -onlcr && cat STATUS.REC");
  std::vector<std::string> screen;
  ASSERT_TRUE(WaitFor([&] {
    screen = tmux_.Capture("replay");
    return screen[19].find("Writing Line #:") != std::string::npos;
  }));
  struct Label {
    int row, col;
    std::string text;
  };
  const Label kLabels[] = {
      {1, 4, "\u2553\u2500\u2500"},  {2, 4, "\u2551"},
      {2, 32, "V.O.R.L.A. v: 3.60"}, {3, 24, Cp437ToUtf8("BBS Conference File Listing Utility")},
      {6, 4, "\u255F\u2500"},        {7, 5, "Configuration file in use :"},
      {9, 18, "Processing :"},       {10, 18, "File spec  :"},
      {11, 18, "Description:"},      {12, 18, "Dir Header :"},
      {15, 7, "Other Processes :"},  {15, 25, "Initialising WorkSpace...."},
      {18, 14, "Scanning :"},        {19, 15, "Reading :"},
      {20, 15, "Writing :"},         {18, 50, "Reading Line #:"},
      {20, 50, "Writing Line #:"},   {20, 76, "\u2551"},
      {21, 4, "\u2559\u2500"},       {21, 76, "\u255C"},
  };
  for (const Label& label : kLabels) {
    SCOPED_TRACE(testing::Message() << "row " << label.row << " column " << label.col);
    const std::string line = screen[label.row - 1];
    EXPECT_TRUE(StartsWith(FromColumn(line, label.col), label.text)) << line;
  }
  EXPECT_EQ("", screen[21]);  // nothing below the frame
  EXPECT_FALSE(OnlyMonoAttributes(recording));
}

// On a terminal the summary on standard error shows below the goodbye line, where the
// screen left the cursor.
TEST_F(TerminalEndToEndTest, TheSummaryShowsAfterTheGoodbyeLine) {
  std::remove((tree_.dir() + "/CONF.VRL").c_str());
  RunInPane("summary", "-u NO_COLOR", "/ALF");
  std::vector<std::string> end;
  EXPECT_TRUE(WaitFor([&] {
    end = tmux_.Capture("summary");
    return end[2].find("Made Empty") != std::string::npos;
  })) << end[0]
      << "\n"
      << end[1] << "\n"
      << end[2];
  EXPECT_EQ(" Thank you for using VORLA v:3.60", end[0]);
  EXPECT_EQ("vorla: /ALF is not a switch of VORLA; ignored", end[1]);
  EXPECT_EQ("vorla: warning: Selection File Not Found, Made Empty CONF.VRL", end[2]);
}

TEST_F(TerminalEndToEndTest, NoColorDrawsWithoutColours) {
  RunInPane("mono", "NO_COLOR=1");
  const std::string recording = tree_.Read("SCREEN.REC");
  EXPECT_NE(std::string::npos, recording.find("V.O.R.L.A. v: 3.60"));
  EXPECT_TRUE(OnlyMonoAttributes(recording));
  EXPECT_EQ(" Thank you for using VORLA v:3.60", tmux_.Capture("mono")[0]);
}

TEST(FileOutputEndToEndTest, OutputToAFileHoldsOnlyTheMessageLines) {
  E2eTree tree;
  tree.Write("VORLA.CNF", ConfigBytes{}.Bytes());
  tree.Write("CNAMES.@@@", std::string("\x03\x02", 2));
  tree.Write("CONF.VRL", "");
  const E2eResult r = tree.Run();
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ(" Thank you for using VORLA v:3.60 \n", r.out);
  EXPECT_EQ(std::string::npos, r.out.find('\x1b'));
}

}  // namespace

// Builds the real services and hands over to the run driver.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "dos/clock.h"
#include "dos/console.h"
#include "dos/posix_host_fs.h"
#include "run/command_line.h"
#include "run/run_driver.h"

namespace {

// Shows the run's messages as plain lines on standard output and nothing of the screen.
// A write that fails is dropped: the run's outcome is told by its exit status.
class PlainDisplay : public Display {
 public:
  void Changed(const CellGrid&, int, int, bool) override {}
  void MessageLine(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  void Finish(const CellGrid&, int, int) override { std::fflush(stdout); }
};

std::string CurrentDir() {
  std::string buf(4096, '\0');
  if (getcwd(buf.data(), buf.size()) == nullptr) return ".";
  buf.resize(buf.find('\0'));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  // The command tail as DOS hands it over: the arguments joined by blanks.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  if (auto help = HelpText(tail)) {
    std::fwrite(help->data(), 1, help->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // A console that went away (a closed pipe) must not kill the run: its writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  PosixHostFs host;
  SystemClock clock;
  PlainDisplay display;
  Platform platform{host, clock, display, CurrentDir()};
  return RunDriver(tail, platform);
}

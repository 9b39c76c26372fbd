// Builds the real services and hands over to the run driver.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/clock.h"
#include "host/host_process.h"
#include "host/journal_stream.h"
#include "host/posix_host_fs.h"
#include "run/command_line.h"
#include "run/run_driver.h"
#include "screen/console.h"
#include "screen/terminal_display.h"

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
  IgnoreClosedPipes();
  PosixHostFs host;
  SystemClock clock;
  std::unique_ptr<Display> display =
      MakeConsoleDisplay(kStandardOutput, ParseCommandLine(tail).MonoRequest);
  Platform platform{host, clock, *display, CurrentHostFolder().value_or(".")};
  // Under the service manager the journal keeps each line at its priority.
  const bool journal = IsJournalStream(kStandardError);
  const auto to_stderr = [journal](std::string_view prefix) {
    return [journal, prefix](std::string_view line) {
      std::string text(journal ? prefix : std::string_view{});
      text += line;
      text += '\n';
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
    };
  };
  platform.error_output = to_stderr(kJournalError);
  platform.warning_output = to_stderr(kJournalWarning);
  return RunDriver(tail, platform);
}

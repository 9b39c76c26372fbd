// vorla-demo: writes the demo BBS tree (or, with larger sizes, a benchmark tree).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/host_files.h"
#include "demo/demo_tree.h"
#include "host/host_process.h"
#include "host/posix_host_fs.h"
#include "host/unforeseen_error.h"
#include "run/command_line.h"
#include "version.h"

namespace {

constexpr char kUsage[] =
    "Usage: vorla-demo [OPTIONS] FOLDER\n"
    "Writes a complete demo BBS into FOLDER (created when missing; it must be empty).\n"
    "Run VORLA inside FOLDER afterwards, for example: cd FOLDER && vorla /ALLF\n"
    "\n"
    "  --conferences N    conferences, main board included (default 4)\n"
    "  --dirs N           directories per conference (default 3)\n"
    "  --entries N        entries per directory (default 12)\n"
    "  --continuation P   percent of entries with a continuation line (default 30)\n"
    "  --seed N           seed of the invented names and sizes (default 1)\n"
    "  --bench            the benchmark tree: 8 conferences x 40 directories x 2,500\n"
    "                     entries, 40% continuation lines (about 80 MB)\n"
    "  --help, -h         print this text (wherever it stands)\n"
    "  --version          print the version (wherever it stands)\n"
    "\n"
    "Any other word starting with \"-\" is a wrong command line: nothing is written.\n"
    "Exit status: 0 written, 1 FOLDER not usable or a write failed, 2 a wrong command\n"
    "line. More: man vorla-demo.\n";

// Accepts a decimal number that fills the whole text: "12x" and "abc" fail because `end` does not
// reach the final NUL. A sign is allowed, so the caller must refuse negative numbers. *value may
// be changed even when the result is false.
bool ParseNumber(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow through errno but never clears it, so an old error would otherwise
  // look like a bad number.
  errno = 0;
  *value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// Returns the exit status, so that main can print the problem and leave in one statement.
int Usage(const std::string& problem) {
  std::fputs(UsageErrorText("vorla-demo", problem).c_str(), stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  DemoSize size;
  // Held as an int because the option table below stores int pointers; it goes back into size.seed
  // after the loop.
  int seed = static_cast<int>(size.seed);
  std::string folder;
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version win wherever they stand, the first of them deciding.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("vorla-demo %s\n", VORLA_VERSION);
      return 0;
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options apply in the order given: "--bench --entries 100" keeps 100 entries, while
    // "--entries 100 --bench" ends with 2,500.
    if (arg == "--bench") {
      size.conferences = 8;
      size.dirs_per_conference = 40;
      size.entries_per_dir = 2500;
      size.continuation_percent = 40;
      continue;
    }
    const std::pair<const char*, int*> kNumbers[] = {{"--conferences", &size.conferences},
                                                     {"--dirs", &size.dirs_per_conference},
                                                     {"--entries", &size.entries_per_dir},
                                                     {"--continuation", &size.continuation_percent},
                                                     {"--seed", &seed}};
    int* target = nullptr;
    for (const auto& [name, field] : kNumbers) {
      if (arg == name) target = field;
    }
    if (target != nullptr) {
      long value = 0;
      // The test for a missing word comes first, so args[i + 1] is never read past the end. The
      // range is checked while the value is still a long, before the cast could change it. "--dirs
      // -1" ends here too, not as an unknown option.
      if (i + 1 >= args.size() || !ParseNumber(args[i + 1], &value) || value < 0 ||
          value > INT_MAX) {
        return Usage(arg + " needs a whole number");
      }
      *target = static_cast<int>(value);
      // Steps over the number, which would otherwise be taken for FOLDER.
      ++i;
      continue;
    }
    if (!arg.empty() && arg[0] == '-') return Usage("unknown option " + arg);
    if (!folder.empty()) return Usage("one FOLDER only");
    folder = arg;
  }
  if (folder.empty()) return Usage("no FOLDER given");
  size.seed = static_cast<uint32_t>(seed);
  // Checked once all options are in and before the file system is touched, so a wrong size leaves
  // no folder behind.
  if (std::string problem = DemoSizeProblem(size); !problem.empty()) return Usage(problem);

  // The drive map names the tree by its absolute path.
  if (folder[0] != '/') {
    const std::optional<std::string> cwd = CurrentHostFolder();
    if (!cwd) {
      std::fprintf(stderr, "vorla-demo: cannot read the current folder\n");
      return 1;
    }
    folder = *cwd + "/" + folder;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  PosixHostFs fs;
  HostStat stat;
  // Any failure of Stat leads to an attempt to create the folder; if that fails too, its error is
  // the one reported.
  if (fs.Stat(folder, &stat) != 0) {
    if (int err = fs.MakeDir(folder)) {
      std::fprintf(stderr, "vorla-demo: cannot create %s: %s\n", folder.c_str(),
                   ErrorText(err).c_str());
      return 1;
    }
  } else {
    std::vector<std::string> names;
    // The order matters: a plain file is refused before ListDir is tried, and `names` is looked at
    // after a listing that worked. A folder with anything in it is refused, so no existing file is
    // overwritten.
    if (!stat.is_dir || fs.ListDir(folder, &names) != 0 || !names.empty()) {
      std::fprintf(stderr, "vorla-demo: %s is not an empty folder; nothing written\n",
                   folder.c_str());
      return 1;
    }
  }
  try {
    WriteDemoTree(fs, folder, size);
  } catch (const UnforeseenError& e) {
    // What was written before the failure stays, so a second run on the same folder is refused
    // until it is emptied.
    std::fprintf(stderr, "vorla-demo: %s failed (error %d)\n", e.where.c_str(), e.number);
    return 1;
  }
  std::printf("Demo BBS written to %s\n", folder.c_str());
  return 0;
}

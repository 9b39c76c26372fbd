/*
 * Carries out the vorlacfg commands on a file system, clock and folder handed in by the caller.
 * RunVorlacfg first looks for help and version words, then refuses unknown options, and only then
 * passes the whole argument list, command word included, to the function for that command. Text is
 * appended to the caller's ToolOutput rather than printed, and the exit status travels back as the
 * return value. Wrong command lines end in Usage, failures on files or their contents in Fail.
 */
#include "vorlacfg/vorlacfg_command.h"

#include "base/settings.h"
#include "common/host_files.h"
#include "host/unforeseen_error.h"
#include "run/command_line.h"
#include "version.h"
#include "vorlacfg/config_text.h"
#include "vorlacfg/install_check.h"

namespace {

// The record size and the exit statuses are written out by hand here, so a change to
// kConfigRecordSize or to what Usage, Fail or Check return needs a matching change in this text.
constexpr char kUsage[] =
    "Usage: vorlacfg COMMAND [ARGUMENTS]\n"
    "Makes and reads VORLA's configuration record and checks an installation.\n"
    "\n"
    "  make TEXTFILE [-o VORLA.CNF]  write the 455-byte configuration record from its\n"
    "                                text form (key = value lines, # comments)\n"
    "  show [VORLA.CNF]              print the text form of a configuration record; make\n"
    "                                turns it back into the same bytes\n"
    "  init [-o TEXTFILE]            print (or write) a commented example text form\n"
    "  check [/CONF:nn] [/ALLF] [/HTML[:folder]] [/NEW:nn] [/ZIP] [/JSON[:folder]] [/DUPES]\n"
    "                                report every stop a VORLA run started in this folder\n"
    "                                with these switches would meet and whether its work\n"
    "                                fits on the disks, without writing or changing anything\n"
    "  -o, --output FILE             the file to write (also --output=FILE)\n"
    "  --help, -h                    print this text (wherever it stands)\n"
    "  --version                     print the version (wherever it stands)\n"
    "\n"
    "Any other word starting with \"-\" is a wrong command line: nothing is read or\n"
    "written. check names each word a run would ignore (/ALF, a typo).\n"
    "\n"
    "Exit status: 0 done (check: the run would go through), 1 bad input, nothing written\n"
    "(check: the run would stop), 2 a wrong command line, nothing read or written (check:\n"
    "also when the check itself failed). More: man vorlacfg.\n";

// Joins by plain text, without tidying: with "/bbs" as the folder, "sub/A.TXT" becomes
// "/bbs/sub/A.TXT", while "/tmp/A.TXT" stays as it is.
std::string HostPathOf(const std::string& current_dir, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return current_dir + "/" + name;
}

int Usage(ToolOutput* output, const std::string& problem) {
  output->err += UsageErrorText("vorlacfg", problem);
  return kExitUsage;
}

// Status 1 marks bad input, as opposed to the kExitUsage that Usage returns for a wrong command
// line.
int Fail(ToolOutput* output, const std::string& problem) {
  output->err += "vorlacfg: " + problem + "\n";
  return 1;
}

// Splits "NAME [-o OUT]" arguments; false when they do not fit.
bool FileArguments(const std::vector<std::string>& args, std::vector<std::string>* names,
                   std::string* out_name) {
  // Starts at 1 because args[0] is the command word itself.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      // The word after -o is taken as the file name even if it starts with "-". A missing name or
      // a second output option makes the whole command line wrong.
      if (i + 1 >= args.size() || !out_name->empty()) return false;
      *out_name = args[++i];
    } else if (args[i].rfind("--output=", 0) == 0) {
      // "--output=" is 9 characters long, so a size of exactly 9 means that no name follows it.
      if (!out_name->empty() || args[i].size() == 9) return false;
      *out_name = args[i].substr(9);
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return false;
    } else {
      names->push_back(args[i]);
    }
  }
  return true;
}

// Reads and parses the whole text before touching the output, so a mistake in the text leaves an
// existing record as it was.
int Make(const std::vector<std::string>& args, HostFs& fs, const std::string& current_dir,
         ToolOutput* output) {
  std::vector<std::string> names;
  std::string out_name;
  if (!FileArguments(args, &names, &out_name) || names.size() != 1) {
    return Usage(output, "make takes one TEXTFILE and an optional -o VORLA.CNF");
  }
  if (out_name.empty()) out_name = "VORLA.CNF";
  std::string text;
  if (int err = ReadHostFile(fs, HostPathOf(current_dir, names[0]), &text)) {
    return Fail(output, "cannot read " + names[0] + ": " + ErrorText(err));
  }
  ConfigTextError error;
  const auto record = ParseConfigText(text, &error);
  if (!record) {
    return Fail(output, names[0] + ":" + std::to_string(error.line) + ": " + error.message + "; " +
                            out_name + " not written");
  }
  // A view into the record, not a copy; `record` has to stay alive until the write is over.
  const std::string_view bytes(reinterpret_cast<const char*>(record->bytes.data()),
                               record->bytes.size());
  if (int err = ReplaceHostFile(fs, HostPathOf(current_dir, out_name), bytes)) {
    return Fail(output, "cannot write " + out_name + ": " + ErrorText(err));
  }
  return 0;
}

// The option scan in RunVorlacfg lets -o and --output through for this command too, so they are
// refused here, by the argument count or by the leading "-".
int Show(const std::vector<std::string>& args, HostFs& fs, const std::string& current_dir,
         ToolOutput* output) {
  if (args.size() > 2 || (args.size() == 2 && args[1].size() > 1 && args[1][0] == '-')) {
    return Usage(output, "show takes one configuration file");
  }
  const std::string name = args.size() == 2 ? args[1] : "VORLA.CNF";
  std::string bytes;
  if (int err = ReadHostFile(fs, HostPathOf(current_dir, name), &bytes)) {
    return Fail(output, "cannot read " + name + ": " + ErrorText(err));
  }
  // A short file is refused, a longer one accepted. This check also keeps the subtraction below
  // from wrapping around.
  if (bytes.size() < kConfigRecordSize) {
    return Fail(output, name + ": " + std::to_string(bytes.size()) +
                            " bytes; a configuration record is " +
                            std::to_string(kConfigRecordSize) + " bytes");
  }
  // Each preamble line starts with "#", so the output remains valid input for make.
  std::string preamble = "# Text form of " + name + "; turn it back with\n#   vorlacfg make " +
                         "THIS-FILE -o " + name + "\n";
  // With a 455-byte record, a file of 460 bytes is reported as holding 5 more.
  if (bytes.size() > kConfigRecordSize) {
    preamble += "# " + name + " holds " + std::to_string(bytes.size() - kConfigRecordSize) +
                " more bytes after the record; VORLA reads only the record, and so does make.\n";
  }
  output->out += FormatConfigText(ConfigRecordFromBytes(bytes), preamble);
  return 0;
}

int Init(const std::vector<std::string>& args, HostFs& fs, const std::string& current_dir,
         ToolOutput* output) {
  std::vector<std::string> names;
  std::string out_name;
  if (!FileArguments(args, &names, &out_name) || !names.empty()) {
    return Usage(output, "init takes only an optional -o TEXTFILE");
  }
  const std::string text = ExampleConfigText();
  if (out_name.empty()) {
    output->out += text;
    return 0;
  }
  HostStat st;
  const std::string path = HostPathOf(current_dir, out_name);
  // Anything found at the path, a folder included, stops init, whereas make replaces its output
  // file. Other Stat results go on to the write, which reports its own error.
  if (fs.Stat(path, &st) == 0) return Fail(output, out_name + " exists; not overwritten");
  if (int err = ReplaceHostFile(fs, path, text)) {
    return Fail(output, "cannot write " + out_name + ": " + ErrorText(err));
  }
  return 0;
}

int Check(const std::vector<std::string>& args, HostFs& fs, Clock& clock,
          const std::string& current_dir, ToolOutput* output) {
  std::string tail;
  // Rebuilds a DOS command tail, with a space before each word: "/CONF:01" and "/ALLF" give "
  // /CONF:01 /ALLF", and no words give an empty tail.
  for (size_t i = 1; i < args.size(); ++i) tail += " " + args[i];
  if (const std::string problem = ParseCommandLine(tail).UsageProblem; !problem.empty()) {
    return Usage(output, problem);
  }
  try {
    const CheckReport report = CheckInstallation(fs, clock, current_dir, tail);
    output->out += report.text;
    // Only stops decide the status; notes leave it at 0.
    return report.stops.empty() ? 0 : 1;
  } catch (const UnforeseenError& e) {
    // Caught here and not in RunVorlacfg, whose handler would return 1, which for check means that
    // the run would stop.
    output->err +=
        "vorlacfg: check failed: error " + std::to_string(e.number) + " while " + e.where + "\n";
    return 2;
  }
}

}  // namespace

int RunVorlacfg(const std::vector<std::string>& args, HostFs& fs, Clock& clock,
                const std::string& current_dir, ToolOutput* output) {
  if (args.empty()) return Usage(output, "no command given");
  const std::string& command = args[0];
  // --help and --version win wherever they stand, the first of them deciding.
  for (const std::string& arg : args) {
    if (arg == "--version") {
      output->out += std::string("vorlacfg ") + VORLA_VERSION + "\n";
      return 0;
    }
    // Comparing addresses tells whether this is the first word, so "help" counts only there and
    // "make help" still names a file. The loop must go by reference for this to work.
    if (arg == "--help" || arg == "-h" || (&arg == &command && arg == "help")) {
      output->out += kUsage;
      return 0;
    }
  }
  // Checked before anything is read: no command takes another word starting with "-".
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // check has no output file, so for it -o is an unknown option like any other.
    const bool output_option =
        command != "check" && (arg == "-o" || arg == "--output" || arg.rfind("--output=", 0) == 0);
    if (output_option && (arg == "-o" || arg == "--output")) {
      // Skipped unseen, matching FileArguments, so a file name may start with "-". If -o is the
      // last word the loop just ends, and the command reports the missing name.
      ++i;  // the file name after it
    } else if (!output_option && !arg.empty() && arg[0] == '-') {
      return Usage(output, "unknown option " + arg);
    }
  }
  try {
    if (command == "make") return Make(args, fs, current_dir, output);
    if (command == "show") return Show(args, fs, current_dir, output);
    if (command == "init") return Init(args, fs, current_dir, output);
    if (command == "check") return Check(args, fs, clock, current_dir, output);
  } catch (const UnforeseenError& e) {
    // Reached by make, show and init; Check handles its own failures.
    return Fail(output, "error " + std::to_string(e.number) + " while " + e.where);
  }
  return Usage(output, "unknown command '" + command + "'");
}

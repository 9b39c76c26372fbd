/*
 * Builds the demo tree, runs the binary under test in it, and judges what a disturbed run left
 * behind. MakeDemoTree and RunVorla both go through RunProcess, so a failure to start shows up as
 * an exit status. DamageFound works purely on snapshots: it compares the actual tree with the
 * trees before and after an undisturbed run, and returns one line per problem, so an empty list
 * means none was found.
 */
#include "reliability/reliability_tree.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

std::string VorlaBinary() { return VORLA_BINARY; }
std::string DemoBinary() {
  // VORLA_DEMO names another generator binary, for trying the tests before it is built here.
  const char* other = std::getenv("VORLA_DEMO");
  return other != nullptr ? other : VORLA_DEMO_BINARY;
}

bool MakeDemoTree(const std::string& dir, std::string* why) {
  if (DemoBinary().empty()) {
    *why = "the demo generator vorla-demo is not built";
    return false;
  }
  // The generator runs in the parent folder, and its captured output goes beside `dir`
  // (dir-demo.out, dir-demo.err), so those files never enter a snapshot of the tree.
  const std::string parent = std::filesystem::path(dir).parent_path().string();
  const ProcessResult made = RunProcess({DemoBinary(), dir}, parent, dir + "-demo");
  if (made.exit_status != 0) {
    *why = "vorla-demo failed: " + made.err;
    return false;
  }
  // The generator maps drive C to the absolute folder it wrote; the copies of the tree must
  // each use their own, so the map is made relative (taken from the current directory).
  std::ofstream(dir + "/VORLA.DRV", std::ios::binary | std::ios::trunc)
      << "; drive C is the folder c beside this file\r\nC: c\r\n";
  return true;
}

ProcessResult RunVorla(const std::string& dir, const std::vector<std::string>& args,
                       const std::string& capture, const std::vector<std::string>& prefix) {
  // The prefix must come first: RunProcess executes argv[0], so strace starts and takes the binary
  // and `args` as its own trailing arguments.
  std::vector<std::string> argv = prefix;
  argv.push_back(VorlaBinary());
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, dir, capture, 120);
}

namespace {

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  // Without this check a path shorter than the tail would put the iterator below before the start
  // of the string.
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - static_cast<long>(tail.size()),
                    [](char a, char b) { return std::toupper(a) == std::toupper(b); });
}

}  // namespace

std::vector<std::string> HistoryFiles(const TreeSnapshot& tree) {
  std::vector<std::string> files;
  for (const auto& [path, bytes] : tree)
    if (EndsWithNoCase(path, ".LOG")) files.push_back(path);
  return files;
}

std::vector<std::string> DamageFound(const TreeSnapshot& before, const TreeSnapshot& after,
                                     const TreeSnapshot& actual, const TreeSnapshot& host) {
  std::vector<std::string> damage;
  for (const auto& [path, old_bytes] : before) {
    const auto now = actual.find(path);
    const auto done = after.find(path);
    // A DIR file is known by its effect, not its name: the undisturbed run changed its bytes and
    // has a .BAK beside it. With an old .BAK but unchanged bytes it falls to the host check below.
    const bool rewritten_dir =
        done != after.end() && done->second != old_bytes && after.count(path + ".BAK") != 0;
    if (now == actual.end()) {
      // A file that the undisturbed run removes too may be absent.
      if (done != after.end()) damage.push_back(path + ": missing");
      continue;
    }
    if (rewritten_dir) {
      if (now->second != old_bytes && now->second != done->second)
        damage.push_back(path + ": DIR file is neither its old bytes nor its maintained form (" +
                         FirstDifference(old_bytes, now->second) + " from the old bytes)");
    } else if (host.count(path) != 0 && done != after.end() &&
               MaskClock(done->second) == MaskClock(old_bytes) &&
               MaskClock(now->second) != MaskClock(old_bytes)) {
      // Left alone by the undisturbed run (header files it rewrote in the same second
      // included, hence the clock masked).
      damage.push_back(path + ": changed (" + FirstDifference(old_bytes, now->second) + ")");
    }
  }
  // Walks the actual tree so that new files are checked as well; one found in neither reference
  // tree is reported.
  for (const auto& [path, bytes] : actual) {
    bool published = false;
    for (const char* kind : {".MNU", ".BLT", ".VRL", ".TXT", ".HTML", ".CSS"}) {
      published = published || EndsWithNoCase(path, kind);
    }
    if (!published) continue;
    const auto old_version = before.find(path);
    const auto new_version = after.find(path);
    const std::string masked = MaskClock(bytes);
    if ((old_version == before.end() || MaskClock(old_version->second) != masked) &&
        (new_version == after.end() || MaskClock(new_version->second) != masked)) {
      damage.push_back(path + ": published file is neither its old version nor its new one (" +
                       std::to_string(bytes.size()) + " bytes)");
    }
  }
  for (const auto& [path, bytes] : actual) {
    if (!EndsWithNoCase(path, ".BAK")) continue;
    // Dropping four characters turns DIR1.BAK into DIR1, whose bytes before the run the backup
    // must equal exactly, with no clock masking.
    const auto dir_file = before.find(path.substr(0, path.size() - 4));
    const auto old_backup = before.find(path);
    const bool old_dir_bytes = dir_file != before.end() && dir_file->second == bytes;
    const bool untouched = old_backup != before.end() && old_backup->second == bytes;
    if (!old_dir_bytes && !untouched) {
      damage.push_back(path + ": backup does not hold the old bytes of its DIR file" +
                       (dir_file == before.end()
                            ? std::string()
                            : " (" + FirstDifference(dir_file->second, bytes) + ")"));
    }
  }
  return damage;
}

// The sweeps search the console for this exact text, so the double spaces and the spelling must
// stay.
std::string ErrorLine(int number) { return "Error  " + std::to_string(number) + "  occured"; }

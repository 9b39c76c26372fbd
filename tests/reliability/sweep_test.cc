// Crash and fault sweeps: VORLA runs on the demo BBS under strace, and at every file-changing
// system call of the run (or an even sample of each kind) the run is killed, or the disk is
// made full, or a create is denied. Afterwards no host file may be damaged, the run must
// have stopped the way it says, and a rerun must finish with the outputs of a run that was
// never disturbed (clock masked).
//
// VORLA_SWEEP_POINTS sets the sample per kind of call (default 30; 0 = every call).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "reliability/reliability_tree.h"
#include "reliability/syscall_trace.h"

namespace {

// The new-files listing, the archives, the web pages and the catalogues too: they are
// published like the other listings.
const std::vector<std::string> kRunArgs = {"/ALLF", "/NEW:14", "/ZIP", "/HTML", "/JSON", "/DUPES"};
// Outputs that a stopped run leaves as they were or puts in place whole, never in part.
const char* const kWholeOutputs[] = {"HTML/files.json",  "DUPES.TXT",        "HTML/dupes.html",
                                     "HTML/search.html", "HTML/index.html",  "HTML/search-index.js",
                                     "ALLFILES.TXT",     "HTML/ALLFILES.TXT"};
// The calls that put bytes into a file: a full disk fails them all.
const char* const kWriteFamily[] = {"write",   "writev",          "pwrite64",
                                    "pwritev", "copy_file_range", "sendfile"};

bool IsWriteCall(const std::string& name) {
  for (const char* w : kWriteFamily)
    if (name == w) return true;
  return false;
}

struct Point {
  SyscallRecord call;
  std::vector<std::string> strace_args;  // the -e options that reproduce the fault
};

struct SweepWorld {
  std::string skip_reason;
  std::string root;
  std::string pristine;
  std::string strace;
  TreeSnapshot before, after;
  TreeSnapshot generated;               // the demo tree as generated: the host's own files
  std::vector<SyscallRecord> calls;     // every traced call of an undisturbed run
  std::vector<SyscallRecord> changing;  // those that change a file of the tree
};

// The world of the sweep being run: one per state of the tree, made once per process.
SweepWorld* world = nullptr;

size_t SamplePerKind() {
  const char* env = std::getenv("VORLA_SWEEP_POINTS");
  return env ? static_cast<size_t>(std::atoi(env)) : 30;
}

// An even sample of at most `n` of the calls (all when n is 0 or there are fewer).
std::vector<SyscallRecord> EvenSample(const std::vector<SyscallRecord>& calls, size_t n) {
  if (n == 0 || calls.size() <= n) return calls;
  std::vector<SyscallRecord> sample;
  for (size_t i = 0; i < n; ++i) sample.push_back(calls[i * (calls.size() - 1) / (n - 1)]);
  return sample;
}

std::string Describe(const SyscallRecord& call) {
  return call.name + " #" + std::to_string(call.nth) + " (" + call.target + ")";
}

std::string StraceCommand(const Point& p) {
  std::string s = "strace -f";
  for (const std::string& a : p.strace_args) s += " " + a;
  s += " vorla";
  for (const std::string& a : kRunArgs) s += " " + a;
  return s;
}

std::vector<std::string> StracePrefix(const std::string& log, const Point& p) {
  std::vector<std::string> prefix = {world->strace, "-f", "-qq", "-s", "200", "-o", log};
  prefix.insert(prefix.end(), p.strace_args.begin(), p.strace_args.end());
  return prefix;
}

// Every call of the write family before `seq` counted per name, so that the fault can be
// made to hold for "this call and every later write".
std::map<std::string, int> WritesBefore(size_t seq) {
  std::map<std::string, int> counts;
  for (const SyscallRecord& c : world->calls) {
    if (c.seq >= seq) break;
    if (IsWriteCall(c.name)) ++counts[c.name];
  }
  return counts;
}

// Whether a full disk from this call on must stop the run: the call's own failure counts
// (a delete's need not: its failure is ignored; nor need the permission bits a published
// file takes over from the one it replaces), and so does any file written after it.
bool FullDiskMatters(const SyscallRecord& call) {
  if (call.name.rfind("unlink", 0) != 0 && call.name.find("chmod") == std::string::npos)
    return true;
  for (const SyscallRecord& c : world->changing) {
    if (c.seq > call.seq && IsWriteCall(c.name)) return true;
  }
  return false;
}

// The outputs of kWholeOutputs that a stopped run left neither as they were nor as an
// undisturbed run writes them (the clock masked).
std::vector<std::string> HalfWritten(const TreeSnapshot& stopped) {
  std::vector<std::string> problems;
  for (const char* path : kWholeOutputs) {
    const auto now = stopped.find(path);
    const auto old_bytes = world->before.find(path);
    const auto new_bytes = world->after.find(path);
    if (now == stopped.end()) {
      if (old_bytes != world->before.end()) problems.push_back(std::string(path) + ": gone");
      continue;
    }
    const std::string masked = MaskClock(now->second);
    const bool old_whole =
        old_bytes != world->before.end() && masked == MaskClock(old_bytes->second);
    const bool new_whole =
        new_bytes != world->after.end() && masked == MaskClock(new_bytes->second);
    if (!old_whole && !new_whole)
      problems.push_back(std::string(path) + ": neither its old nor its new bytes");
  }
  return problems;
}

// The tree is the demo BBS as generated (its first run: every DIR file backed up and
// rewritten), or after one undisturbed run (a steady run: counts from the statistics files,
// DIR files already maintained).
enum TreeState { kFirstRun, kSteadyRun };

void SetUpWorld(TreeState state) {
  world = new SweepWorld;
  world->strace = FindProgram("strace");
  if (world->strace.empty()) {
    world->skip_reason = "strace is not installed (bash scripts/install-deps.sh strace)";
    return;
  }
  world->root = MakeTempDir("sweep");
  world->pristine = world->root + "/pristine";
  if (!MakeDemoTree(world->pristine, &world->skip_reason)) return;
  world->generated = SnapshotTree(world->pristine);
  if (state == kSteadyRun) {
    const ProcessResult first = RunVorla(world->pristine, kRunArgs, world->root + "/first-run");
    if (first.exit_status != 0) {
      ADD_FAILURE() << "the first run failed with " << first.exit_status << ": " << first.out;
      return;
    }
  }
  world->before = SnapshotTree(world->pristine);

  const std::string reference = world->root + "/reference";
  CopyTree(world->pristine, reference);
  const ProcessResult ref = RunVorla(reference, kRunArgs, world->root + "/reference-run");
  if (ref.exit_status != 0) {
    world->skip_reason = "";
    ADD_FAILURE() << "the undisturbed run failed with " << ref.exit_status << ": " << ref.out
                  << ref.err;
    return;
  }
  world->after = SnapshotTree(reference);

  const std::string traced = world->root + "/traced";
  CopyTree(world->pristine, traced);
  const std::string log = world->root + "/traced.strace";
  const ProcessResult run =
      RunVorla(traced, kRunArgs, world->root + "/traced-run",
               {world->strace, "-f", "-y", "-qq", "-o", log, "-e", "trace=" + TracedSyscalls()});
  EXPECT_EQ(0, run.exit_status) << run.out << run.err;
  const std::vector<std::string> differs =
      CompareTrees(world->after, SnapshotTree(traced), HistoryFiles(world->after));
  EXPECT_TRUE(differs.empty()) << "a traced run must give the same outputs:\n"
                               << testing::PrintToString(differs);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  world->calls = ParseStraceLog(text.str(), traced);
  world->changing = FileChangingCalls(world->calls, traced);
}

class SweepTest : public testing::TestWithParam<TreeState> {
 protected:
  // The trees of the sweeps are removed at the end unless a test failed: a failing point's
  // tree is kept (its path is in the report).
  static void TearDownTestSuite() {
    for (auto& [state, w] : worlds_) {
      if (!failed_ && !w->root.empty()) RemoveTree(w->root);
      delete w;
    }
    worlds_.clear();
    world = nullptr;
  }
  void TearDown() override { failed_ = failed_ || HasFailure(); }

  void SetUp() override {
    if (worlds_.count(GetParam()) == 0) {
      SetUpWorld(GetParam());
      worlds_[GetParam()] = world;
    }
    world = worlds_[GetParam()];
    if (!world->skip_reason.empty()) GTEST_SKIP() << world->skip_reason;
    if (world->after.empty()) FAIL() << "no undisturbed run to compare with";
    ASSERT_FALSE(world->changing.empty()) << "the traced run changed no file";
  }

  // Runs every point in parallel; `check` gets the point's result and the run's folder and
  // returns what is wrong. Reports each failing point with the command that reproduces it.
  void Sweep(const std::string& sweep, const std::vector<Point>& points,
             const std::function<std::vector<std::string>(const Point&, const ProcessResult&,
                                                          const std::string& log)>& check) {
    std::vector<std::vector<std::string>> problems(points.size());
    std::vector<std::string> dirs(points.size());
    std::atomic<size_t> next{0};
    const auto started = std::chrono::steady_clock::now();
    auto worker = [&] {
      for (size_t i = next++; i < points.size(); i = next++) {
        const std::string dir = world->root + "/" + sweep + "-" + std::to_string(i);
        dirs[i] = dir;
        CopyTree(world->pristine, dir);
        const std::string log = dir + ".strace";
        const ProcessResult r = RunVorla(dir, kRunArgs, dir + "-run", StracePrefix(log, points[i]));
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        problems[i] = check(points[i], r, text.str());
        const TreeSnapshot stopped = SnapshotTree(dir);
        for (const std::string& d :
             DamageFound(world->before, world->after, stopped, world->generated))
          problems[i].push_back("damage: " + d);
        for (const std::string& d : HalfWritten(stopped)) problems[i].push_back(d);
        if (problems[i].empty()) {
          // A rerun must repair everything: same outputs as a run never disturbed.
          const ProcessResult again = RunVorla(dir, kRunArgs, dir + "-rerun");
          if (again.exit_status != 0)
            problems[i].push_back("the rerun ended with " + std::to_string(again.exit_status) +
                                  ": " + again.out);
          for (const std::string& d :
               CompareTrees(world->after, SnapshotTree(dir), HistoryFiles(world->after)))
            problems[i].push_back("after the rerun: " + d);
        }
        if (problems[i].empty()) RemoveTree(dir);
      }
    };
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();

    std::map<std::string, int> per_kind;
    size_t failed = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      ++per_kind[points[i].call.name];
      if (problems[i].empty()) continue;
      ++failed;
      std::ostringstream msg;
      msg << sweep << " at " << Describe(points[i].call)
          << "\n  reproduce: " << StraceCommand(points[i]) << "\n  tree kept in " << dirs[i];
      for (const std::string& p : problems[i]) msg << "\n  " << p;
      ADD_FAILURE() << msg.str();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << sweep << (GetParam() == kFirstRun ? " (first run)" : " (steady run)") << ": "
              << points.size() << " points (";
    for (auto it = per_kind.begin(); it != per_kind.end(); ++it)
      std::cout << (it == per_kind.begin() ? "" : ", ") << it->first << " " << it->second;
    std::cout << "), " << failed << " failing, " << seconds << " s\n";
  }

  // The file-changing calls of the run, an even sample of each kind.
  static std::vector<SyscallRecord> SampledCalls(bool creates_only) {
    std::map<std::string, std::vector<SyscallRecord>> by_kind;
    for (const SyscallRecord& c : world->changing)
      if (!creates_only || c.creates) by_kind[c.name].push_back(c);
    std::vector<SyscallRecord> sample;
    for (const auto& [kind, calls] : by_kind)
      for (const SyscallRecord& c : EvenSample(calls, SamplePerKind())) sample.push_back(c);
    return sample;
  }

  static inline std::map<TreeState, SweepWorld*> worlds_;
  static inline bool failed_ = false;

  static std::string Traced(const std::string& name) {
    std::string set = "trace=" + name;
    for (const char* w : kWriteFamily)
      if (name != w) set += std::string(",") + w;
    return set;
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_P(SweepTest, KilledAtAnyFileChangeLosesNothing) {
  std::vector<Point> points;
  for (const SyscallRecord& c : SampledCalls(false)) {
    points.push_back({c,
                      {"-e", Traced(c.name), "-e",
                       "inject=" + c.name + ":signal=KILL:when=" + std::to_string(c.nth)}});
  }
  Sweep("kill", points, [](const Point&, const ProcessResult& r, const std::string&) {
    std::vector<std::string> problems;
    if (r.exit_status != 128 + 9)
      problems.push_back("the run was not killed there (exit " + std::to_string(r.exit_status) +
                         "): the run's calls are not what the trace listed");
    return problems;
  });
}

TEST_P(SweepTest, FullDiskFromAnyFileChangeOnStopsWithError61) {
  std::vector<Point> points;
  for (const SyscallRecord& c : SampledCalls(false)) {
    Point p{c, {"-e", Traced(c.name)}};
    std::map<std::string, int> writes = WritesBefore(c.seq);
    for (const char* w : kWriteFamily) {
      if (c.name == w) continue;
      p.strace_args.emplace_back("-e");
      p.strace_args.push_back(std::string("inject=") + w +
                              ":error=ENOSPC:when=" + std::to_string(writes[w] + 1) + "+");
    }
    const bool is_write = IsWriteCall(c.name);
    p.strace_args.emplace_back("-e");
    p.strace_args.push_back("inject=" + c.name + ":error=ENOSPC:when=" + std::to_string(c.nth) +
                            (is_write ? "+" : ""));
    points.push_back(p);
  }
  Sweep("full-disk", points, [](const Point& p, const ProcessResult& r, const std::string& log) {
    std::vector<std::string> problems;
    const std::string console = r.out + r.err + ConsoleWrites(log);
    if (!FullDiskMatters(p.call)) {
      // A failure that may be ignored, with no file written after it: the run may end
      // normally (a console that cannot be written changes no exit status), or stop as
      // for any full disk.
      // A console that cannot be written ends the done run with status 2 and says so.
      const bool console_full =
          Contains(console, "vorla: writing standard output: No space left on device");
      if (r.exit_status != 0 &&
          !(r.exit_status == 2 && (Contains(console, ErrorLine(61)) || console_full)))
        problems.push_back("exit status " + std::to_string(r.exit_status));
      return problems;
    }
    // A folder that cannot be made leaves its files without a path: error 76 is the honest
    // report of a full disk met by mkdir.
    const bool mkdir = p.call.name.rfind("mkdir", 0) == 0;
    if (mkdir && p.call.target == "HTML") {
      // The web folder is made before anything is read or written: the run stops in order,
      // as for any web folder it cannot make.
      if (r.exit_status != 1) problems.push_back("exit status " + std::to_string(r.exit_status));
      if (!Contains(console, "Unable to create the web folder HTML"))
        problems.push_back("no word of the web folder on the console: " + console);
      return problems;
    }
    const bool said_61 = Contains(console, ErrorLine(61));
    const bool said_76 = mkdir && Contains(console, ErrorLine(76));
    if (r.exit_status != 2) problems.push_back("exit status " + std::to_string(r.exit_status));
    if (!said_61 && !said_76)
      problems.push_back("no \"" + ErrorLine(61) + "\" on the console; it showed: " + console);
    if (!Contains(console, "vorla: "))
      problems.push_back("no line on standard error names the failure: " + console);
    return problems;
  });
}

TEST_P(SweepTest, DeniedCreateStopsWithError70) {
  std::vector<Point> points;
  for (const SyscallRecord& c : SampledCalls(true)) {
    points.push_back({c,
                      {"-e", Traced(c.name), "-e",
                       "inject=" + c.name + ":error=EACCES:when=" + std::to_string(c.nth)}});
  }
  Sweep(
      "denied-create", points, [](const Point& p, const ProcessResult& r, const std::string& log) {
        std::vector<std::string> problems;
        const std::string console = r.out + r.err + ConsoleWrites(log);
        const std::string& t = p.call.target;
        const auto ends = [&t](const std::string& tail) {
          return t.size() >= tail.size() &&
                 t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (ends(".BAK") || ends(".BAK$$$")) {
          // A backup that cannot be made is reported and the DIR file is left as it is.
          if (r.exit_status != 0)
            problems.push_back("exit status " + std::to_string(r.exit_status));
          if (!Contains(console, "File Not found"))
            problems.push_back("no \"File Not found\" for the failed backup: " + console);
          return problems;
        }
        if (ends("VORLA.PGS$$$")) {
          // The section pages only spare the next run some reading: the run goes on.
          if (r.exit_status != 0)
            problems.push_back("exit status " + std::to_string(r.exit_status));
          return problems;
        }
        if (r.exit_status != 2) problems.push_back("exit status " + std::to_string(r.exit_status));
        if (!Contains(console, ErrorLine(70)))
          problems.push_back("no \"" + ErrorLine(70) + "\" on the console; it showed: " + console);
        if (!Contains(console, ": Permission denied"))
          problems.push_back("no line on standard error names the failure: " + console);
        return problems;
      });
}

INSTANTIATE_TEST_SUITE_P(States, SweepTest, testing::Values(kFirstRun, kSteadyRun),
                         [](const testing::TestParamInfo<TreeState>& info) {
                           return info.param == kFirstRun ? "FirstRun" : "SteadyRun";
                         });

}  // namespace

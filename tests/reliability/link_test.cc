// Symbolic links at the names a run writes: the real binary with /ALLF /NEW:14 /ZIP /HTML on
// the demo BBS, in its first and in its steady state. A link at each name the run writes
// (taken from the trace of an undisturbed run: outputs, temporaries, kept old versions, the
// run log, the statistics files, the work files, the lock, the folders it makes), each
// leading out of the board, in a run of its own and all of them in one run: nothing outside
// the board changes, and the board ends as the undisturbed run leaves it (the link replaced
// by the file), but for a DIR file out of the board, which is listed and left alone.
// Links that stay inside the board go on working.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "reliability/reliability_tree.h"
#include "reliability/syscall_trace.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kRunArgs = {"/ALLF", "/NEW:14", "/ZIP", "/HTML"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry below `dir` as it stands, links not followed: a link as "<link to TARGET>",
// a folder as "<folder>", a file as its bytes; with `stamps` also each entry's permission
// bits and modification time.
TreeSnapshot Entries(const std::string& dir, bool stamps = false) {
  TreeSnapshot out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string rel = entry.path().lexically_relative(dir).string();  // links unfollowed
    const fs::file_status st = entry.symlink_status();
    std::string& text = out[rel];
    if (fs::is_symlink(st)) {
      text = "<link to " + fs::read_symlink(entry.path()).string() + ">";
      continue;
    }
    text = fs::is_directory(st) ? std::string("<folder>") : ReadFile(entry.path().string());
    if (stamps) {
      text += "\n<bits " + std::to_string(static_cast<int>(st.permissions())) + " time " +
              std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count()) + ">";
    }
  }
  return out;
}

std::vector<std::string> Differences(const TreeSnapshot& a, const TreeSnapshot& b) {
  std::vector<std::string> out;
  for (const auto& [path, text] : a) {
    const auto it = b.find(path);
    if (it == b.end()) {
      out.push_back(path + ": gone");
    } else if (it->second != text) {
      out.push_back(path + ": changed");
    }
  }
  for (const auto& [path, text] : b) {
    if (a.count(path) == 0) out.push_back(path + ": made");
  }
  return out;
}

// What one state of the tree gives: the tree, an undisturbed run's outcome, and the names
// that run writes.
struct State {
  std::string root;
  std::string pristine;
  TreeSnapshot before;              // the pristine tree's files
  TreeSnapshot after;               // the undisturbed run's
  std::set<std::string> files;      // every file name the run creates, writes, renames or deletes
  std::set<std::string> folders;    // and the folders it makes
  std::set<std::string> dir_files;  // the DIR files among the files (backed up, rewritten)
};

bool SetUpState(bool steady, State* state, std::string* why) {
  const std::string strace = FindProgram("strace");
  if (strace.empty()) {
    *why = "strace is not installed (bash scripts/install-deps.sh strace)";
    return false;
  }
  state->root = MakeTempDir(steady ? "links-steady" : "links-first");
  state->pristine = state->root + "/pristine";
  if (!MakeDemoTree(state->pristine, why)) return false;
  if (steady && RunVorla(state->pristine, kRunArgs, state->root + "/first").exit_status != 0) {
    *why = "the first run failed";
    return false;
  }
  state->before = SnapshotTree(state->pristine);
  const std::string traced = state->root + "/traced";
  CopyTree(state->pristine, traced);
  const std::string log = state->root + "/traced.strace";
  const ProcessResult run =
      RunVorla(traced, kRunArgs, state->root + "/traced-run",
               {strace, "-f", "-y", "-qq", "-o", log, "-e", "trace=" + TracedSyscalls()});
  if (run.exit_status != 0) {
    *why = "the undisturbed run failed: " + run.out + run.err;
    return false;
  }
  state->after = SnapshotTree(traced);
  for (const SyscallRecord& call :
       FileChangingCalls(ParseStraceLog(ReadFile(log), traced), traced)) {
    const std::string& name = call.target;
    if (name.empty() || name.find(".strace") != std::string::npos) continue;
    // The folders it syncs are the board's own, not names it writes.
    const auto made = state->after.find(name);
    if (call.name.rfind("mkdir", 0) == 0) {
      state->folders.insert(name);
    } else if (made == state->after.end() || made->second != "<folder>") {
      state->files.insert(name);
    }
  }
  for (const std::string& name : state->files) {
    const auto old_bytes = state->before.find(name);
    const auto now = state->after.find(name);
    if (old_bytes != state->before.end() && now != state->after.end() &&
        old_bytes->second != now->second && state->after.count(name + ".BAK") != 0) {
      state->dir_files.insert(name);
    }
  }
  return true;
}

// One run of the table: links at `names` of a copy of the state's tree, each to a file of
// its own in a folder outside the board (a copy of the file the name held, or a file of
// its own bytes, made older than the board's files so that no time of it counts).
struct Row {
  std::string label;
  std::vector<std::string> names;
};

std::vector<std::string> RunRow(const State& state, const Row& row, const std::string& dir) {
  std::vector<std::string> problems;
  const std::string board = dir + "/board";
  const std::string outside = dir + "/outside";
  CopyTree(state.pristine, board);
  fs::create_directories(outside);
  std::set<std::string> folder_links;
  for (const std::string& name : row.names) {
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '/', '_');
    const fs::path at = fs::path(board) / name;
    const fs::path target = fs::path(outside) / flat;
    if (state.folders.count(name) != 0) {
      fs::create_directories(target);
      std::ofstream(target / "KEEP.TXT", std::ios::binary) << "kept outside\r\n";
      folder_links.insert(name);
    } else {
      fs::create_directories(at.parent_path());
      if (fs::exists(at)) {
        fs::copy_file(at, target);
      } else {
        std::ofstream(target, std::ios::binary) << "outside file " << flat << "\r\n";
      }
      fs::last_write_time(target, fs::last_write_time(target) - std::chrono::hours(24 * 365 * 20));
    }
    fs::remove_all(at);
    fs::create_symlink(target, at);
  }
  const TreeSnapshot outside_before = Entries(outside, true);
  const TreeSnapshot board_before = Entries(board);

  const ProcessResult run = RunVorla(board, kRunArgs, dir + "/run");
  for (const std::string& d : Differences(outside_before, Entries(outside, true))) {
    problems.push_back("outside the board: " + d);
  }
  const TreeSnapshot now = Entries(board);
  if (!folder_links.empty()) {
    // Nothing can be written safely: the run stops, and says why.
    if (run.exit_status != 2) problems.push_back("exit " + std::to_string(run.exit_status));
    if (run.err.find("(a link leads it out of the mapped folders)") == std::string::npos) {
      problems.push_back("said: " + run.err);
    }
    return problems;
  }
  if (run.exit_status != 0) {
    problems.push_back("exit " + std::to_string(run.exit_status) + ": " + run.err);
    return problems;
  }
  // A DIR file out of the board stays the link it was, without a backup, and is logged;
  // nothing is written under the names of its backup and rewrite either.
  std::vector<std::string> ignored = HistoryFiles(state.after);
  for (const std::string& name : row.names) {
    if (state.dir_files.count(name) == 0) continue;
    for (const char* suffix : {"", "$$$", ".BAK", ".BAK$$$"}) ignored.push_back(name + suffix);
    const auto link = now.find(name);
    if (link == now.end() || link->second != board_before.at(name)) {
      problems.push_back(name + ": no longer its link");
    }
    if (ReadFile(board + "/VORLA.LOG").find("**** Linked Outside, Not Rewritten") ==
        std::string::npos) {
      problems.emplace_back("VORLA.LOG: no \"Linked Outside\" entry");
    }
  }
  for (const auto& [path, text] : now) {
    if (text.rfind("<link to ", 0) == 0 &&
        std::find(ignored.begin(), ignored.end(), path) == ignored.end()) {
      problems.push_back(path + ": still a link");
    }
  }
  for (const std::string& d : CompareTrees(state.after, now, ignored)) {
    problems.push_back("board: " + d);
  }
  return problems;
}

void RunTable(const State& state, const std::vector<Row>& rows, const char* table) {
  std::vector<std::vector<std::string>> problems(rows.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < rows.size(); i = next++) {
      const std::string dir = state.root + "/" + table + "-" + std::to_string(i);
      problems[i] = RunRow(state, rows[i], dir);
      if (problems[i].empty()) RemoveTree(dir);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 2u, 6u); ++t) {
    pool.emplace_back(worker);
  }
  for (std::thread& t : pool) t.join();
  size_t failed = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (problems[i].empty()) continue;
    ++failed;
    std::ostringstream msg;
    msg << table << ": " << rows[i].label << " (tree kept in " << state.root << "/" << table << "-"
        << i << ")";
    for (const std::string& p : problems[i]) msg << "\n  " << p;
    ADD_FAILURE() << msg.str();
  }
  std::cout << table << ": " << rows.size() << " rows, " << failed << " failing\n";
}

class LinkTest : public testing::TestWithParam<bool> {};

TEST_P(LinkTest, NothingOutsideTheBoardChangesWhateverLinksItsNamesAre) {
  State state;
  std::string why;
  if (!SetUpState(GetParam(), &state, &why)) GTEST_SKIP() << why;
  ASSERT_GT(state.files.size(), 50u) << "too few names in the trace";
  if (!GetParam()) {
    ASSERT_FALSE(state.dir_files.empty());
  }
  std::vector<Row> rows;
  Row all{"a link at every file name at once", {}};
  for (const std::string& name : state.files) {
    rows.push_back(Row{name, {name}});
    all.names.push_back(name);
  }
  for (const std::string& name : state.folders) rows.push_back(Row{name + " (folder)", {name}});
  rows.push_back(all);
  RunTable(state, rows, GetParam() ? "steady" : "first");
  if (!HasFailure()) RemoveTree(state.root);
}

INSTANTIATE_TEST_SUITE_P(States, LinkTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "SteadyRun" : "FirstRun";
                         });

// A sysop may share files by links inside the board: a DIR file kept in another folder, a
// listing and a menu published elsewhere in the board, the run log kept in a folder of
// logs. Each link stays, and the file it leads to is maintained as the file itself would be.
TEST(LinkTest, LinksInsideTheBoardGoOnWorking) {
  State state;
  std::string why;
  if (!SetUpState(false, &state, &why)) GTEST_SKIP() << why;
  const std::string board = state.root + "/inside";
  CopyTree(state.pristine, board);
  const std::map<std::string, std::string> kLinks = {
      {"c/BBS/MAIN/DIR2", "c/SHARED/DIR2"},
      {"ALLFILES.TXT", "c/WWW/ALLFILES.TXT"},
      {"c/BBS/MENUS/MAIN.MNU", "c/WWW/MAIN.MNU"},
      {"VORLA.LOG", "c/LOGS/VORLA.LOG"},
  };
  for (const auto& [name, target] : kLinks) {
    const fs::path at = fs::path(board) / name;
    const fs::path there = fs::path(board) / target;
    fs::create_directories(there.parent_path());
    if (fs::exists(at)) fs::rename(at, there);
    // Relative links and absolute ones alike.
    fs::create_symlink(name == "ALLFILES.TXT" ? there : fs::relative(there, at.parent_path()), at);
  }
  const ProcessResult run = RunVorla(board, kRunArgs, state.root + "/inside-run");
  ASSERT_EQ(0, run.exit_status) << run.out << run.err;
  TreeSnapshot expected = state.after;
  std::vector<std::string> ignored = HistoryFiles(state.after);
  for (const auto& [name, target] : kLinks) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_symlink(fs::path(board) / name));
    if (name == "VORLA.LOG") {
      EXPECT_NE(std::string::npos, ReadFile(board + "/" + target).find("Terminated Normally"));
      ignored.push_back(target);
    } else {
      expected[target] = state.after.at(name);
    }
    expected[name] = "<link to " + fs::read_symlink(fs::path(board) / name).string() + ">";
  }
  for (const auto& [name, target] : kLinks) {
    for (fs::path p = fs::path(target).parent_path(); p != "c"; p = p.parent_path()) {
      expected[p.string()] = "<folder>";
    }
  }
  for (const std::string& d : CompareTrees(expected, Entries(board), ignored)) {
    ADD_FAILURE() << d;
  }
  // The shared DIR file's backup is made beside the name the directory list gives.
  EXPECT_EQ(state.before.at("c/BBS/MAIN/DIR2"), ReadFile(board + "/c/BBS/MAIN/DIR2.BAK"));
  if (!HasFailure()) RemoveTree(state.root);
}

// A hard link is a link too: a second name, outside the board, of a file the run writes in
// place (a kept old version, the run log, a statistics file). Each is left to the outside
// name as it stands, and the run goes on with a file of its own (the run log a copy).
TEST(LinkTest, HardLinksOutOfTheBoardAreLeftToTheirOtherName) {
  State state;
  std::string why;
  if (!SetUpState(true, &state, &why)) GTEST_SKIP() << why;
  // Old versions are kept from the second run on; the undisturbed twin runs alongside.
  const std::string board = state.root + "/hard/board";
  const std::string twin = state.root + "/hard/twin";
  const std::string outside = state.root + "/hard/outside";
  for (const std::string& tree : {board, twin}) {
    CopyTree(state.pristine, tree);
    ASSERT_EQ(0, RunVorla(tree, kRunArgs, tree + "-second").exit_status);
  }
  fs::create_directories(outside);
  const char* const kNames[] = {"ALLFILES.TXT$$$", "c/BBS/MAIN/VORLA/DIR1.VRL$$$", "VORLA.LOG",
                                "c/BBS/STATS/1.DAT"};
  for (const char* name : kNames) {
    ASSERT_TRUE(fs::exists(fs::path(board) / name)) << name;
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '/', '_');
    fs::rename(fs::path(board) / name, fs::path(outside) / flat);
    fs::create_hard_link(fs::path(outside) / flat, fs::path(board) / name);
  }
  const TreeSnapshot outside_before = Entries(outside, true);
  const ProcessResult run = RunVorla(board, kRunArgs, state.root + "/hard/run");
  ASSERT_EQ(0, run.exit_status) << run.out << run.err;
  ASSERT_EQ(0, RunVorla(twin, kRunArgs, twin + "-run").exit_status);
  for (const std::string& d : Differences(outside_before, Entries(outside, true))) {
    ADD_FAILURE() << "outside the board: " << d;
  }
  const TreeSnapshot expected = Entries(twin);
  for (const std::string& d : CompareTrees(expected, Entries(board), HistoryFiles(expected))) {
    ADD_FAILURE() << "board: " << d;
  }
  // The run log keeps its history: the board's copy goes on from it.
  EXPECT_EQ(MaskClock(expected.at("VORLA.LOG")), MaskClock(ReadFile(board + "/VORLA.LOG")));
  if (!HasFailure()) RemoveTree(state.root);
}

}  // namespace

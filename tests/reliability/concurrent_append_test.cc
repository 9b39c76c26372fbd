// Concurrent appends: while VORLA runs, another process appends entry lines to the DIR
// files the way a BBS node does (open for appending, one write, close). No appended line may
// be missing afterwards, and the next run maintains and lists them. One test appends all
// through a run; the other appends exactly while the replace of a DIR file is held at the
// rename (strace delays it), the instant in which an append could land in the old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "reliability/reliability_tree.h"
#include "reliability/syscall_trace.h"

namespace {

const std::vector<std::string> kRunArgs = {"/ALLF"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An entry line in the DIR format, unique by its number.
std::string AppendedLine(int n) {
  char line[96];
  std::snprintf(line, sizeof line, "N%07d.ZIP %8d  12-22-26  uploaded while VORLA ran\r\n", n,
                1000 + n);
  return line;
}

// Appends as a BBS node does: open for appending, one write, close.
void AppendLine(const std::string& path, const std::string& line) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

// Every one of the lines somewhere in `text`; the first one missing otherwise.
std::string FirstMissing(const std::string& text, const std::vector<std::string>& lines) {
  // In any order: what a node wrote to a DIR file's old file through an open that met its
  // replace is carried in after what later opens wrote to the new file. Each line is one
  // open's here, and every line is numbered, so each is looked for on its own.
  for (const std::string& line : lines) {
    std::string bare = line.substr(0, line.size() - 2);  // without CR LF
    if (text.find(bare) == std::string::npos) return bare;
  }
  return {};
}

// Every listing the run joined (ALLFILES.TXT and the conferences' own .TXT files).
std::string Listings(const std::string& dir) {
  std::string all;
  for (const auto& [path, bytes] : SnapshotTree(dir))
    if (path.find('/') == std::string::npos && path.size() > 4 &&
        path.substr(path.size() - 4) == ".TXT")
      all += bytes;
  return all;
}

class ConcurrentAppendTest : public testing::Test {
 protected:
  void SetUp() override {
    strace_ = FindProgram("strace");
    if (strace_.empty())
      GTEST_SKIP() << "strace is not installed (bash scripts/install-deps.sh strace)";
    root_ = MakeTempDir("append");
    pristine_ = root_ + "/pristine";
    std::string why;
    if (!MakeDemoTree(pristine_, &why)) GTEST_SKIP() << why;
    // One undisturbed run tells which DIR files the run rewrites and which it lists.
    const std::string reference = root_ + "/reference";
    CopyTree(pristine_, reference);
    ASSERT_EQ(0, RunVorla(reference, kRunArgs, root_ + "/reference-run").exit_status);
    const TreeSnapshot after = SnapshotTree(reference);
    const std::string listings = Listings(reference);
    for (const auto& [path, bytes] : SnapshotTree(pristine_)) {
      const auto done = after.find(path);
      if (done == after.end() || done->second == bytes || !after.count(path + ".BAK")) continue;
      dir_files_.push_back(path);
      // Listed when its first entry line (after the marker) shows in a listing.
      const size_t begin = done->second.find("\r\n") + 2;
      const std::string entry =
          done->second.substr(begin, done->second.find("\r\n", begin) - begin);
      if (listings.find(entry) != std::string::npos) listed_.insert(path);
    }
    ASSERT_FALSE(dir_files_.empty());
  }
  void TearDown() override {
    if (!HasFailure() && !root_.empty()) RemoveTree(root_);
  }

  // After the run with appends: every appended line is in its DIR file; a second run
  // maintains every DIR file and lists the lines of those it lists.
  void CheckNothingLost(const std::string& dir,
                        const std::map<std::string, std::vector<std::string>>& appended) {
    for (const auto& [path, lines] : appended) {
      const std::string missing = FirstMissing(ReadFile(dir + "/" + path), lines);
      EXPECT_EQ("", missing) << path << " lost an appended line (tree kept in " << dir << ")";
    }
    const ProcessResult again = RunVorla(dir, kRunArgs, dir + "-rerun");
    ASSERT_EQ(0, again.exit_status) << again.out << again.err;
    const std::string listings = Listings(dir);
    for (const auto& [path, lines] : appended) {
      const std::string bytes = ReadFile(dir + "/" + path);
      EXPECT_EQ('%', bytes.empty() ? ' ' : bytes[0]) << path << " is not maintained";
      EXPECT_EQ("", FirstMissing(bytes, lines)) << path << " after the second run";
      if (listed_.count(path)) {
        EXPECT_EQ("", FirstMissing(listings, lines)) << path << "'s lines are not listed";
      }
    }
  }

  // The renames that replace DIR files in a run, counted as strace counts them.
  std::vector<SyscallRecord> DirReplaces() {
    const std::string traced = root_ + "/traced";
    if (!std::filesystem::exists(traced)) {
      CopyTree(pristine_, traced);
      EXPECT_EQ(0, RunVorla(traced, kRunArgs, root_ + "/traced-run",
                            {strace_, "-f", "-y", "-qq", "-o", traced + ".strace", "-e",
                             "trace=" + TracedSyscalls()})
                       .exit_status);
    }
    const std::set<std::string> dir_set(dir_files_.begin(), dir_files_.end());
    std::vector<SyscallRecord> replaces;
    for (const SyscallRecord& c :
         FileChangingCalls(ParseStraceLog(ReadFile(traced + ".strace"), traced), traced))
      if (c.name.rfind("rename", 0) == 0 && dir_set.count(c.target)) replaces.push_back(c);
    return replaces;
  }

  // Runs VORLA in `dir` with the replace `rename` held for `delay_us`, and calls `held`
  // once the run sits in it (strace's child in the rename, its temporary there); false when
  // it never got there. The run's pid is `*pid`.
  bool RunWithReplaceHeld(const std::string& dir, const SyscallRecord& rename, int* pid,
                          const std::function<void()>& held, int delay_us = 300000) {
    *pid =
        StartProcess({strace_, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + rename.name, "-e",
                      "inject=" + rename.name + ":delay_enter=" + std::to_string(delay_us) +
                          ":when=" + std::to_string(rename.nth),
                      VorlaBinary(), "/ALLF"},
                     dir, dir + "-run");
    const long numbers[] = {SYS_rename, SYS_renameat, SYS_renameat2};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::istringstream children(ReadFile("/proc/" + std::to_string(*pid) + "/task/" +
                                           std::to_string(*pid) + "/children"));
      int child = 0;
      if (children >> child) {
        long nr = -1;
        std::istringstream(ReadFile("/proc/" + std::to_string(child) + "/syscall")) >> nr;
        const bool in_rename = nr == numbers[0] || nr == numbers[1] || nr == numbers[2];
        struct stat st;
        const std::string temp = dir + "/" + rename.target + "$$$";
        if (in_rename && ::stat(temp.c_str(), &st) == 0) {
          held();
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
  }

  std::string strace_, root_, pristine_;
  std::vector<std::string> dir_files_;
  std::set<std::string> listed_;
};

TEST_F(ConcurrentAppendTest, AppendsAllThroughARunAreKept) {
  const std::string dir = root_ + "/through";
  CopyTree(pristine_, dir);
  // Every open is held up a little, so that the run lasts long enough to be appended to
  // between all of its steps.
  const int pid = StartProcess({strace_, "-f", "-qq", "-o", "/dev/null", "-e", "trace=openat", "-e",
                                "inject=openat:delay_enter=4000", VorlaBinary(), "/ALLF"},
                               dir, dir + "-run");
  std::atomic<bool> running{true};
  std::map<std::string, std::vector<std::string>> appended;
  std::thread appender([&] {
    int n = 0;
    while (running) {
      const std::string& path = dir_files_[static_cast<size_t>(n) % dir_files_.size()];
      const std::string line = AppendedLine(n++);
      AppendLine(dir + "/" + path, line);
      appended[path].push_back(line);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  const ProcessResult run = WaitProcess(pid, dir + "-run", 120);
  running = false;
  appender.join();
  ASSERT_EQ(0, run.exit_status) << run.out << run.err;
  size_t total = 0;
  for (const auto& [path, lines] : appended) total += lines.size();
  std::cout << "appended " << total << " lines to " << appended.size()
            << " DIR files during the run\n";
  CheckNothingLost(dir, appended);
}

// The replace of each DIR file is held at its rename; the line is appended while it is.
TEST_F(ConcurrentAppendTest, AppendInTheInstantOfTheReplaceIsCarriedOver) {
  const std::vector<SyscallRecord> replaces = DirReplaces();
  ASSERT_FALSE(replaces.empty()) << "no rename replaced a DIR file";

  std::vector<std::string> failures(replaces.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < replaces.size(); i = next++) {
      const SyscallRecord& rename = replaces[i];
      const std::string dir = root_ + "/window-" + std::to_string(i);
      CopyTree(pristine_, dir);
      const std::string line = AppendedLine(static_cast<int>(i));
      int pid = 0;
      const bool appended = RunWithReplaceHeld(
          dir, rename, &pid, [&] { AppendLine(dir + "/" + rename.target, line); });
      const ProcessResult run = WaitProcess(pid, dir + "-run", 60);
      if (!appended) {
        failures[i] = "never saw the held rename of " + rename.target;
      } else if (run.exit_status != 0) {
        failures[i] = "the run ended with " + std::to_string(run.exit_status) + ": " + run.out;
      } else if (!FirstMissing(ReadFile(dir + "/" + rename.target), {line}).empty()) {
        failures[i] = rename.target + " lost the line appended during its replace";
      }
      if (!failures[i].empty()) {
        failures[i] += "\n  reproduce: strace -e inject=" + rename.name +
                       ":delay_enter=300000:when=" + std::to_string(rename.nth) +
                       " vorla /ALLF, append to " + rename.target + " while it is held" +
                       "\n  tree kept in " + dir;
      } else {
        CheckNothingLost(dir, {{rename.target, {line}}});
        if (!HasFailure()) RemoveTree(dir);
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
    pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  for (const std::string& f : failures)
    if (!f.empty()) ADD_FAILURE() << f;
  std::cout << "appended during " << replaces.size() << " held DIR replaces\n";
}

// A node opens a DIR file while its replace is held and writes to it for 25 s, longer than
// the run's real wait for writers (10 s): the run waits that long at most, says on standard
// error which DIR file is still written to, and the next run has every line.
TEST_F(ConcurrentAppendTest, ANodeWritingLongerThanTheWaitLosesNothing) {
  const std::vector<SyscallRecord> replaces = DirReplaces();
  ASSERT_FALSE(replaces.empty()) << "no rename replaced a DIR file";
  const SyscallRecord& rename = replaces.front();
  // The replace is held for 3 s so that the node's open meets it; the open, started from
  // outside the run, can still come just before or after it, and then the scene is set
  // again, at most five times.
  for (int attempt = 1;; ++attempt) {
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    const std::string dir = root_ + "/long-hold-" + std::to_string(attempt);
    CopyTree(pristine_, dir);
    const std::string path = dir + "/" + rename.target;
    std::vector<std::string> lines;
    std::thread node;
    std::chrono::steady_clock::duration open_took{};
    int pid = 0;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunWithReplaceHeld(
        dir, rename, &pid,
        [&] {
          node = std::thread([&] {
            // Its open waits on the replace and reaches the old file.
            const auto opening = std::chrono::steady_clock::now();
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            open_took = std::chrono::steady_clock::now() - opening;
            if (fd < 0) return;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
            for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
              const std::string line = AppendedLine(100000 + n);
              if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
              lines.push_back(line);
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            close(fd);
          });
        },
        3000000));
    const ProcessResult run = WaitProcess(pid, dir + "-run", 60);
    const auto took = std::chrono::steady_clock::now() - started;
    node.join();
    ASSERT_EQ(0, run.exit_status) << run.out << run.err;
    // The open may also come while the rewrite waits for writers, before the rename: then
    // the node is one of them, and the DIR file is left as it stands ("Held Open").
    const bool met = open_took > std::chrono::milliseconds(500) &&
                     run.err.find("Still Written") != std::string::npos;
    if (!met && attempt < 5) {
      RemoveTree(dir);
      continue;
    }
    ASSERT_GT(open_took, std::chrono::milliseconds(500))
        << "the node's open did not meet the replace";
    // It waited for the node no longer than its one wait, not until the node was done.
    EXPECT_LT(took, std::chrono::seconds(23)) << "the run waited past its one wait";
    const std::string name = rename.target.substr(rename.target.rfind('/') + 1);
    EXPECT_NE(std::string::npos, run.err.find("vorla: warning: Still Written, Rest Next Run "))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("\\" + name + "\n")) << run.err;
    EXPECT_NE(std::string::npos,
              ReadFile(dir + "/VORLA.LOG").find("**** Still Written, Rest Next Run"));
    // Nobody writes any more: the next run carries in the rest (and the one after lists it).
    ASSERT_EQ(0, RunVorla(dir, kRunArgs, dir + "-next").exit_status);
    CheckNothingLost(dir, {{rename.target, lines}});
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
      EXPECT_EQ(std::string::npos, e.path().filename().string().find("$HELD")) << e.path();
    if (!HasFailure()) RemoveTree(dir);
    break;
  }
}

}  // namespace

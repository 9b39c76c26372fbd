// Whole runs over the real file system while nodes hold DIR files open: a node that opens a
// DIR file in the instant of its replace and writes to it for a long time loses no line,
// and files that nodes only read are maintained without being waited for. The waits for
// writers are shortened here, as a test may; one row of the reliability tests holds a file
// longer than the real wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conference/conference_test_tree.h"
#include "conference/fixture_bbs.h"
#include "host/posix_host_fs.h"
#include "run/run_driver.h"
#include "screen/console.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An entry line in the DIR format, unique by its number.
std::string NodeLine(int writer, int n) {
  char line[96];
  std::snprintf(line, sizeof line, "W%d%06d.ZIP %8d  12-22-26  written while the node held it\r\n",
                writer, n, 1000 + n);
  return line;
}

// The fixture board in `root`, with `extra` more DIR files in the main conference, each a
// copy of DIR2 (which a first run rewrites), named C:\BBS\FILES\MANYnn.
void PutBoard(const std::string& root, int extra) {
  PutFixtureBbsInFolder(root);
  if (extra == 0) return;
  std::string list = ReadFile(root + "/c/BBS/MAIN.LST");
  const std::string dir2 = ReadFile(root + "/c/BBS/FILES/DIR2");
  for (int i = 1; i <= extra; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "MANY%02d", i);
    list += DirListBytes({{std::string("C:\\BBS\\FILES\\") + name, std::string("Many ") + name}});
    std::ofstream(root + "/c/BBS/FILES/" + name, std::ios::binary) << dir2;
  }
  std::ofstream(root + "/c/BBS/MAIN.LST", std::ios::binary) << list;
}

// The real file system, with a call made just before the rename (or swap) that puts a
// maintained DIR file in its place: the moment a node's open lands on the old file.
class ReplaceWatchingFs : public PosixHostFs {
 public:
  std::function<void(const std::string& target)> before_replace;

  int Rename(const std::string& from, const std::string& to) override {
    Watch(from, to);
    return PosixHostFs::Rename(from, to);
  }
  int Exchange(const std::string& a, const std::string& b) override {
    Watch(a, b);
    return PosixHostFs::Exchange(a, b);
  }

 private:
  void Watch(const std::string& from, const std::string& to) {
    if (before_replace && from == to + "$$$") before_replace(to);
  }
};

// A node that opens a DIR file for appending and writes a line every few milliseconds for
// `hold`, then closes it. Each line is noted with whether it was written before `run_end`.
class Node {
 public:
  Node(int number, std::string path, milliseconds hold)
      : number_(number), path_(std::move(path)), hold_(hold) {}
  ~Node() { Join(); }

  // Starts the node and returns once its open is under way and waits (the run's replace
  // holds the file); false when it never got there.
  bool StartAndWaitInOpen() {
    thread_ = std::thread([this] { Work(); });
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      const long tid = tid_.load();
      if (tid > 0) {
        long nr = -1;
        std::istringstream(ReadFile("/proc/self/task/" + std::to_string(tid) + "/syscall")) >> nr;
        if (nr == SYS_openat || nr == SYS_open) {
          // In the open, past its look at the name: it waits there for the lease.
          std::this_thread::sleep_for(milliseconds(20));
          return !opened_;
        }
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Marks the end of the run: lines written later may wait for the next run.
  void RunEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    run_ended_ = true;
  }
  std::vector<std::string> LinesBeforeRunEnd() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<std::string>(lines_.begin(), lines_.begin() + before_end_);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  bool WroteAfterRunEnd() {
    std::lock_guard<std::mutex> lock(mutex_);
    return before_end_ < lines_.size();
  }

 private:
  void Work() {
    tid_ = static_cast<long>(::syscall(SYS_gettid));
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    opened_ = true;
    if (fd < 0) return;
    const auto end = Clock::now() + hold_;
    for (int n = 0; n == 0 || Clock::now() < end; ++n) {
      const std::string line = NodeLine(number_, n);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
        lines_.push_back(line);
        if (!run_ended_) before_end_ = lines_.size();
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
    ::close(fd);
  }

  const int number_;
  const std::string path_;
  const milliseconds hold_;
  std::thread thread_;
  std::atomic<long> tid_{0};
  std::atomic<bool> opened_{false};
  std::mutex mutex_;
  bool run_ended_ = false;
  std::vector<std::string> lines_;
  size_t before_end_ = 0;
};

// The lines, in this order, in `text`; the first one missing otherwise.
std::string FirstMissing(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    if (found == std::string::npos) return line.substr(0, line.size() - 2);
    at = found + line.size();
  }
  return {};
}

struct BoardRun {
  explicit BoardRun(const std::string& root, HostFs& host, milliseconds wait)
      : clock(2026, 12, 22, 21, 30, 4), platform{host, clock, display, root} {
    platform.held_open_wait = wait;
    platform.error_output = [this](std::string_view line) { errors.emplace_back(line); };
    platform.warning_output = [this](std::string_view line) {
      if (line.find("Still Written") != std::string_view::npos) errors.emplace_back(line);
    };
  }
  int Run() { return RunDriver("/ALLF", platform); }

  FixedClock clock;
  SilentDisplay display;
  Platform platform;
  std::vector<std::string> errors;  // the stop's line, and the warnings of lines still written
};

// The probe: nodes open DIR2 while its replace is under way (their opens wait on it and
// land on the old file) and write to it for a while, some of them past the run's end. Every
// line written before the run's end is in DIR2 when the run is over; where a node still
// writes then, the run says so in its log and on standard error, and the next run has every
// line.
TEST(HeldDirFileRunTest, ANodeThatOpensDuringTheReplaceLosesNoLineHoweverLongItWrites) {
  const milliseconds wait(300);
  struct Case {
    const char* name;
    milliseconds hold;
    int nodes;
  };
  const Case kCases[] = {
      {"held 0.1 s, inside the wait", milliseconds(100), 1},
      {"held 1 s, past the wait and the run", milliseconds(1000), 1},
      {"three nodes held 0.1 s to 2.5 s", milliseconds(2500), 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string& root = folder.path();
    PutBoard(root, 0);
    const std::string dir2 = root + "/c/BBS/FILES/DIR2";
    ReplaceWatchingFs host;
    std::vector<std::unique_ptr<Node>> nodes;
    bool all_waited = true;
    host.before_replace = [&](const std::string& target) {
      if (target != dir2 || !nodes.empty()) return;
      for (int i = 0; i < c.nodes; ++i) {
        // Holds from 0.1 s up to the case's hold.
        const milliseconds hold =
            c.nodes == 1 ? c.hold
                         : milliseconds(100) + (c.hold - milliseconds(100)) * i / (c.nodes - 1);
        nodes.push_back(std::make_unique<Node>(i, dir2, hold));
        all_waited = nodes.back()->StartAndWaitInOpen() && all_waited;
      }
    };
    BoardRun run(root, host, wait);
    const auto started = Clock::now();
    ASSERT_EQ(kExitNormal, run.Run());
    const auto took = Clock::now() - started;
    for (auto& node : nodes) node->RunEnded();
    ASSERT_EQ(static_cast<size_t>(c.nodes), nodes.size()) << "DIR2 was not replaced";
    EXPECT_TRUE(all_waited) << "a node's open did not wait on the replace";
    const std::string after = ReadFile(dir2);
    EXPECT_EQ('%', after.front());
    // Unless the run said that lines wait for the next run, every one is in.
    const bool warned = !run.errors.empty();
    if (!warned) {
      for (auto& node : nodes) EXPECT_EQ("", FirstMissing(after, node->LinesBeforeRunEnd()));
    }
    // The run waits for its writers no longer than its one wait.
    EXPECT_LT(took, wait + milliseconds(1500));

    bool wrote_after = false;
    for (auto& node : nodes) {
      node->Join();
      wrote_after = node->WroteAfterRunEnd() || wrote_after;
    }
    const std::string warning =
        "vorla: warning: Still Written, Rest Next Run "
        "C:\\BBS\\FILES\\DIR2";
    const std::string log = ReadFile(root + "/VORLA.LOG");
    if (wrote_after) {
      EXPECT_EQ(std::vector<std::string>{warning}, run.errors);
      EXPECT_NE(std::string::npos,
                log.find("     **** Still Written, Rest Next Run C:\\BBS\\FILES\\DIR2"))
          << log;
    }
    // Nothing goes wrong with no node writing: the next run carries in what waited.
    BoardRun next(root, host, wait);
    next.clock.Set(2026, 12, 23, 21, 30, 4);
    ASSERT_EQ(kExitNormal, next.Run());
    EXPECT_TRUE(next.errors.empty());
    const std::string final_bytes = ReadFile(dir2);
    for (auto& node : nodes) EXPECT_EQ("", FirstMissing(final_bytes, node->Lines()));
    if (!warned) {
      EXPECT_EQ(after, final_bytes.substr(0, after.size()));
    }
    // No hold-over or temporary is left beside it.
    for (const auto& e : stdfs::directory_iterator(root + "/c/BBS/FILES"))
      EXPECT_EQ(std::string::npos, e.path().filename().string().find('$')) << e.path();
  }
}

// Nodes that only read DIR files cost the run nothing: every file is maintained while they
// hold it, and they go on reading the old file whole. Nodes that hold files open for
// writing are waited for once in all, not once a file, while the run goes on with its
// work; a file whose writer lets go within that wait is maintained.
TEST(HeldDirFileRunTest, ReadersCostNothingAndWritersShareOneWait) {
  const milliseconds wait(400);
  constexpr int kMany = 40;
  enum class Holders { kReaders, kWriters, kWritersLettingGo };
  for (const Holders holders : {Holders::kReaders, Holders::kWriters, Holders::kWritersLettingGo}) {
    SCOPED_TRACE(holders == Holders::kReaders   ? "held for reading"
                 : holders == Holders::kWriters ? "held for appending all through the run"
                                                : "held for appending, let go after 0.15 s");
    const bool writers = holders != Holders::kReaders;
    TempFolder folder;
    const std::string& root = folder.path();
    PutBoard(root, kMany);
    std::vector<std::pair<std::string, int>> held;
    std::vector<std::string> old_bytes;
    for (int i = 1; i <= kMany; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "MANY%02d", i);
      const std::string path = root + "/c/BBS/FILES/" + name;
      old_bytes.push_back(ReadFile(path));
      const int fd = ::open(path.c_str(), (writers ? O_WRONLY | O_APPEND : O_RDONLY) | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      held.emplace_back(path, fd);
    }
    std::thread letting_go;
    if (holders == Holders::kWritersLettingGo) {
      letting_go = std::thread([&] {
        std::this_thread::sleep_for(milliseconds(150));
        for (auto& [path, fd] : held) ::close(std::exchange(fd, -1));
      });
    }
    PosixHostFs host;
    BoardRun run(root, host, wait);
    const auto started = Clock::now();
    ASSERT_EQ(kExitNormal, run.Run());
    const auto took = Clock::now() - started;
    if (letting_go.joinable()) letting_go.join();
    const std::string log = ReadFile(root + "/VORLA.LOG");
    size_t held_open_lines = 0;
    for (size_t at = log.find("Held Open, Not Rewritten"); at != std::string::npos;
         at = log.find("Held Open, Not Rewritten", at + 1))
      ++held_open_lines;
    // One wait a file would be 16 s; the run's own work takes a fraction of a second.
    EXPECT_LT(took, wait * kMany / 3);
    // Readers that never let go, were they waited for, would leave their files held open.
    EXPECT_EQ(holders == Holders::kWriters ? static_cast<size_t>(kMany) : 0u, held_open_lines)
        << log;
    for (size_t i = 0; i < held.size(); ++i) {
      const std::string now = ReadFile(held[i].first);
      if (holders == Holders::kWriters) {
        EXPECT_EQ(old_bytes[i], now) << held[i].first;
      } else {
        EXPECT_EQ('%', now.front()) << held[i].first << " is not maintained";
      }
      if (holders == Holders::kReaders) {
        std::string seen(old_bytes[i].size() + 1, '\0');
        EXPECT_EQ(static_cast<ssize_t>(old_bytes[i].size()),
                  ::pread(held[i].second, seen.data(), seen.size(), 0));
        seen.resize(old_bytes[i].size());
        EXPECT_EQ(old_bytes[i], seen)
            << "the reader of " << held[i].first << " no longer sees the old file whole";
      }
      if (held[i].second >= 0) ::close(held[i].second);
    }
  }
}

}  // namespace
